/*
 * Stacks a small heading over a box in which the given buttons flow; all the work is done in the
 * constructor.
 */
#include "project_action_group.h"

#include "ui/kit/flow_layout.h"
#include "ui/kit/themed_label.h"

#include <QVBoxLayout>

namespace corvane::ui {

ProjectActionGroup::ProjectActionGroup(const QString& title, const QList<QWidget*>& buttons, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
{
    auto* heading = new ThemedLabel(title);
    // Starting from the label's own font keeps its family; only size, weight and letter spacing
    // change.
    QFont font = heading->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    heading->setFont(font);
    heading->setColorRole(&AppColorPalette::textSecondary);
    auto* flowBox = new QWidget;
    auto* flow = new FlowLayout(flowBox, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The buttons keep the order of the list.
    for (QWidget* button : buttons)
        flow->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(heading);
    layout->addWidget(flowBox);
}

} // namespace corvane::ui

#include "moc_project_action_group.cpp"
