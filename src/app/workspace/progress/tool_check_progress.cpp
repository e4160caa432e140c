/*
 * Holds one snapshot of the tool check's rows and extracts the tools inspected so far.
 */
#include "tool_check_progress.h"

#include <utility>

namespace corvane::workspace {

ToolCheckProgress::ToolCheckProgress(QList<ToolCheckItem> items, bool done)
    : m_items(std::move(items))
    , m_done(done)
{
}

QList<DeveloperToolStatus> ToolCheckProgress::completedTools() const
{
    QList<DeveloperToolStatus> tools;
    // Rows without a tool are skipped, so positions need not match those in items().
    for (const ToolCheckItem& item : m_items) {
        if (item.tool())
            tools.append(*item.tool());
    }
    return tools;
}

} // namespace corvane::workspace
