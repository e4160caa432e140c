#pragma once

#include "tool_install_log_entry.h"

#include "workspace/models/developer_tool_status.h"
#include "workspace/progress/tool_install_session.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::workspace {

enum class ToolInstallTaskStatus { queued, running, success, failure, cancelled };

QString valueName(ToolInstallTaskStatus value);

// One job of the install queue: an install or a removal of one tool, with
// its log. The queue runs it and changes it; screens read it and rebuild on
// changed(). Jobs are shared (std::shared_ptr), so a dialog may keep showing
// a job after the queue dropped it.
class ToolInstallTask final : public QObject {
    Q_OBJECT
public:
    // Starts the job's session; called when the job starts running.
    using Runner = std::function<ToolInstallSession()>;
    // What the job does to its tool. The queue runs one job per tool and
    // operation at a time; an install and a removal of the same tool are two
    // jobs.
    enum class Operation { install, uninstall };

    ~ToolInstallTask() override;
    Q_DISABLE_COPY_MOVE(ToolInstallTask)

    const DeveloperToolStatus& tool() const { return m_tool; }
    const QString& label() const { return m_label; }
    Operation operation() const { return m_operation; }
    const QList<ToolInstallLogEntry>& log() const { return m_log; }
    // The user-action marker of the last event that carried one; cleared by
    // a later final event without a marker.
    const std::optional<QString>& pendingAction() const { return m_pendingAction; }
    ToolInstallTaskStatus status() const { return m_status; }
    const std::optional<QDateTime>& startedAt() const { return m_startedAt; }
    const std::optional<QDateTime>& finishedAt() const { return m_finishedAt; }
    // The running session can be cancelled.
    bool canCancel() const { return static_cast<bool>(m_cancel); }

    bool isFinished() const;
    // The message of the last log entry; none while the log is empty.
    std::optional<QString> lastMessage() const;

    // Set by the main window once it has reacted to the finished job; the
    // queue never reads it.
    bool finishHandled() const { return m_finishHandled; }
    void setFinishHandled(bool handled) { m_finishHandled = handled; }

Q_SIGNALS:
    void changed();

private:
    friend class ToolInstallQueueService;
    ToolInstallTask(QString label, Runner runner, DeveloperToolStatus tool, Operation operation);

    void setStatus(ToolInstallTaskStatus status);

    DeveloperToolStatus m_tool;
    QString m_label;
    Operation m_operation;
    Runner m_runner;
    QList<ToolInstallLogEntry> m_log;
    bool m_finishHandled = false;
    std::optional<QString> m_pendingAction;
    ToolInstallTaskStatus m_status = ToolInstallTaskStatus::queued;
    std::optional<QDateTime> m_startedAt;
    std::optional<QDateTime> m_finishedAt;
    std::function<void()> m_cancel;
};

} // namespace corvane::workspace
