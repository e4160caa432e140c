/*
 * Each rebuilt set of tool cards takes over the colours its predecessor shows, matched by the
 * tool's executable, through one object stored as a named child of the window part.
 */
#include "tool_button_fills.h"

#include "action_bar_surface.h"
#include "setup_tool_action_bar.h"
#include "setup_tool_card.h"
#include "tool_category_section.h"

namespace corvane::ui {

namespace {

constexpr char memoryName[] = "corvane-dev-setup-tool-button-fills";

} // namespace

// Creates the object on first use with windowPart as its parent, so later calls find it again and
// it is destroyed with windowPart.
ToolButtonFills& ToolButtonFills::of(QObject& windowPart)
{
    // Only this file makes children of that name.
    if (auto* fills
        = windowPart.findChild<ToolButtonFills*>(QString::fromLatin1(memoryName), Qt::FindDirectChildrenOnly))
        return *fills;
    auto* fills = new ToolButtonFills(&windowPart);
    fills->setObjectName(QString::fromLatin1(memoryName));
    return *fills;
}

// Call this while the replaced buttons still exist: a deleted one leaves its QPointer null, and
// its successor then gets no fade.
void ToolButtonFills::handOver(const QList<ToolCategorySection*>& sections)
{
    QHash<QString, QPointer<ActionBarSurface>> buttons;
    for (ToolCategorySection* section : sections) {
        for (SetupToolCard* card : section->cards()) {
            ActionBarSurface* button = card->actionBar() ? card->actionBar()->buttonSurface() : nullptr;
            if (!button)
                continue;
            const QString id = card->tool().executable();
            // The button before is hidden and on its way out, but still there.
            if (const QPointer<ActionBarSurface> before = m_buttons.value(id))
                button->fadeFillFrom(before->shownFillColor());
            buttons.insert(id, button);
        }
    }
    m_buttons = std::move(buttons);
}

} // namespace corvane::ui

#include "moc_tool_button_fills.cpp"
