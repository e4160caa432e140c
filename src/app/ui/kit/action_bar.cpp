#include "action_bar.h"

#include "flow_layout.h"

#include <QEvent>

#include <algorithm>

namespace corvane::ui {

ActionBar::ActionBar(QWidget* parent)
    : QWidget(parent)
    , m_flow(new FlowLayout(this, spacing, spacing))
{
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_flow->setLineAlignment(Qt::AlignRight);
}

void ActionBar::add(QWidget* button)
{
    m_flow->addWidget(button);
    unifyHeights();
}

bool ActionBar::event(QEvent* event)
{
    // Texts and icons come after the buttons: their heights follow.
    if (event->type() == QEvent::LayoutRequest)
        unifyHeights();
    return QWidget::event(event);
}

void ActionBar::unifyHeights()
{
    // One height for all, so that a text button lines up with the framed
    // ones beside it.
    int tallest = 0;
    for (int i = 0; i < m_flow->count(); ++i)
        tallest = std::max(tallest, m_flow->itemAt(i)->widget()->sizeHint().height());
    for (int i = 0; i < m_flow->count(); ++i) {
        QWidget* button = m_flow->itemAt(i)->widget();
        if (button->minimumHeight() != tallest)
            button->setMinimumHeight(tallest);
    }
}

QSize ActionBar::sizeHint() const
{
    QSize line(0, 0);
    for (int i = 0; i < m_flow->count(); ++i) {
        const QSize item = m_flow->itemAt(i)->sizeHint();
        line = QSize(line.width() + item.width() + (i > 0 ? spacing : 0), std::max(line.height(), item.height()));
    }
    return line;
}

} // namespace corvane::ui

#include "moc_action_bar.cpp"
