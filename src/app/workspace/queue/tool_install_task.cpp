/*
 * Gives a queue job its status names, its finished test and the status change that tells listeners
 * about it.
 */
#include "tool_install_task.h"

#include <utility>

namespace corvane::workspace {

QString valueName(ToolInstallTaskStatus value)
{
    switch (value) {
    case ToolInstallTaskStatus::queued:
        return QStringLiteral("queued");
    case ToolInstallTaskStatus::running:
        return QStringLiteral("running");
    case ToolInstallTaskStatus::success:
        return QStringLiteral("success");
    case ToolInstallTaskStatus::failure:
        return QStringLiteral("failure");
    case ToolInstallTaskStatus::cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

ToolInstallTask::ToolInstallTask(QString label, Runner runner, DeveloperToolStatus tool, Operation operation)
    : m_tool(std::move(tool))
    , m_label(std::move(label))
    , m_operation(operation)
    , m_runner(std::move(runner))
{
}

ToolInstallTask::~ToolInstallTask() = default;

bool ToolInstallTask::isFinished() const
{
    // Failure and cancelled are finished just as success is. A status added to the enum counts as
    // finished too unless it is excluded here.
    return m_status != ToolInstallTaskStatus::queued && m_status != ToolInstallTaskStatus::running;
}

std::optional<QString> ToolInstallTask::lastMessage() const
{
    if (m_log.isEmpty())
        return std::nullopt;
    return m_log.last().message();
}

void ToolInstallTask::setStatus(ToolInstallTaskStatus status)
{
    // The status is stored before the signal goes out, so a directly connected slot that calls
    // status() or isFinished() already sees the new value.
    m_status = status;
    Q_EMIT changed();
}

} // namespace corvane::workspace

#include "moc_tool_install_task.cpp"
