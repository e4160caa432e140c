/*
 * Builds one titled group of tool cards in a single pass of the constructor, stacking the heading
 * over a grid that places the cards by width.
 */
#include "tool_category_section.h"

#include "setup_tool_card.h"
#include "tool_grid_layout.h"

#include "ui/kit/automation_id.h"
#include "ui/kit/themed_label.h"

#include <QVBoxLayout>

namespace corvane::ui {

ToolCategorySection::ToolCategorySection(const l10n::AppLocalizations& texts, const QString& title,
    const QList<Tool>& tools, Action onInstall, Action onSettings, const QString& headingId,
    const TaskLookup& installTaskFor, QWidget* parent)
    : QWidget(parent)
    , m_heading(new ThemedLabel(title))
{
    m_heading->setFontSpec(17, QFont::Bold);
    setAutomationId(m_heading, headingId);
    m_heading->setAccessibleName(title);
    m_heading->setAccessibleDescription(QStringLiteral("heading"));

    auto* grid = new QWidget;
    auto* gridLayout = new ToolGridLayout(grid);
    for (const Tool& tool : tools) {
        // The lookup may be empty, and the card then gets no job; calling an empty std::function
        // would throw.
        auto* card
            = new SetupToolCard(texts, tool, onInstall, onSettings, installTaskFor ? installTaskFor(tool) : nullptr);
        // The layout makes grid the card's parent; m_cards only keeps pointers, in the order of
        // tools.
        gridLayout->addWidget(card);
        m_cards.append(card);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_heading);
    layout->addWidget(grid);
}

} // namespace corvane::ui

#include "moc_tool_category_section.cpp"
