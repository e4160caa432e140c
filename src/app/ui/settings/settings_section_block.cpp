/*
 * Stacks a title in the secondary text colour above the widget handed in, without margins of its
 * own.
 */
#include "settings_section_block.h"

#include "ui/kit/themed_label.h"

#include <QVBoxLayout>

namespace corvane::ui {

SettingsSectionBlock::SettingsSectionBlock(const QString& title, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_title(new ThemedLabel(title))
    , m_child(child)
{
    m_title->setFontSpec(13, QFont::Bold);
    m_title->setColorRole(&AppColorPalette::textSecondary);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_title);
    // The layout makes the block the child's parent, so the block deletes it.
    layout->addWidget(child);
}

} // namespace corvane::ui

#include "moc_settings_section_block.cpp"
