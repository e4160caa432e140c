/*
 * Builds the rows of the tool check and turns an inspected tool into a verdict. withStatus() and
 * withResult() return a new row with the same name and executable, so a holder of the old row
 * keeps seeing the old state.
 */
#include "tool_check_item.h"

#include <utility>

namespace corvane::workspace {

QString valueName(ToolCheckItemStatus value)
{
    switch (value) {
    case ToolCheckItemStatus::pending:
        return QStringLiteral("pending");
    case ToolCheckItemStatus::checking:
        return QStringLiteral("checking");
    case ToolCheckItemStatus::installed:
        return QStringLiteral("installed");
    case ToolCheckItemStatus::updateAvailable:
        return QStringLiteral("updateAvailable");
    case ToolCheckItemStatus::missing:
        return QStringLiteral("missing");
    }
    return {};
}

ToolCheckItem::ToolCheckItem(
    QString name, QString executable, ToolCheckItemStatus status, std::optional<DeveloperToolStatus> tool)
    : m_name(std::move(name))
    , m_executable(std::move(executable))
    , m_status(status)
    , m_tool(std::move(tool))
{
}

ToolCheckItem ToolCheckItem::withStatus(ToolCheckItemStatus status) const
{
    // The earlier tool is carried over, so a row set back to checking still counts as having one.
    return ToolCheckItem(m_name, m_executable, status, m_tool);
}

ToolCheckItem ToolCheckItem::withResult(const DeveloperToolStatus& tool) const
{
    // The update test comes first: a tool that is installed and has an update reads
    // updateAvailable, one with neither stays missing.
    ToolCheckItemStatus verdict = ToolCheckItemStatus::missing;
    if (tool.hasUpdateAvailable())
        verdict = ToolCheckItemStatus::updateAvailable;
    else if (tool.installed())
        verdict = ToolCheckItemStatus::installed;
    return ToolCheckItem(m_name, m_executable, verdict, tool);
}

} // namespace corvane::workspace
