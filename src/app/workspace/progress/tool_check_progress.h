#pragma once

#include "tool_check_item.h"

#include <QList>

namespace corvane::workspace {

// One event of the tool check: every row in catalogue order, and whether it
// is the last event.
class ToolCheckProgress final {
public:
    ToolCheckProgress() = default;
    ToolCheckProgress(QList<ToolCheckItem> items, bool done);

    const QList<ToolCheckItem>& items() const { return m_items; }
    bool done() const { return m_done; }

    // The tool of every row that has one, in row order.
    QList<DeveloperToolStatus> completedTools() const;

private:
    QList<ToolCheckItem> m_items;
    bool m_done = false;
};

} // namespace corvane::workspace
