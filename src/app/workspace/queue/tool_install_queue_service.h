#pragma once

#include "tool_install_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace corvane::workspace {

// Runs the installs and removals that the user starts, one at a time, in the
// order they were asked for, and keeps each job with its log until the user
// removes it. A job holds a runner that starts its session (such as the
// workspace service's installTool), so the queue does not know what it runs.
//
// changed() is sent synchronously after each change of the list or of a
// job's state. finishedTasks and userActionRequired are broadcasts: sent from
// the event loop after the step that caused them, to whoever listens then.
class ToolInstallQueueService final : public QObject {
    Q_OBJECT
public:
    using TaskPtr = std::shared_ptr<ToolInstallTask>;
    using Clock = std::function<QDateTime()>;

    // The clock gives the local time for log entries and start and end times.
    explicit ToolInstallQueueService(QObject* parent = nullptr);
    explicit ToolInstallQueueService(Clock clock, QObject* parent = nullptr);
    ~ToolInstallQueueService() override;
    Q_DISABLE_COPY_MOVE(ToolInstallQueueService)

    // The queued or running job of the same tool and operation when there is
    // one (nothing else happens then); else a new queued job, appended, and
    // the queue starts working. An idle queue has already started the new
    // job, runner called, when this returns.
    TaskPtr enqueue(const QString& label, ToolInstallTask::Runner runner, const DeveloperToolStatus& tool,
        ToolInstallTask::Operation operation = ToolInstallTask::Operation::install);

    // The first queued or running job of the tool (install or removal).
    TaskPtr activeTaskFor(const QString& executable) const;

    // A queued job is cancelled at once; a running one asks its session to
    // cancel (it ends when the session has stopped); a finished one is left.
    void cancel(const TaskPtr& task);
    // Removes a finished job; a queued or running one is left.
    void remove(const TaskPtr& task);
    // Removes every finished job, keeping the others in order.
    void clearFinished();

    QList<TaskPtr> tasks() const { return m_tasks; }
    int activeCount() const;
    bool hasFailedTasks() const;
    bool isDraining() const { return m_draining; }

Q_SIGNALS:
    void changed();
    // A job ended with success, failure or cancelled (also a queued job that
    // was cancelled before it ran).
    void finishedTasks(std::shared_ptr<corvane::workspace::ToolInstallTask> task);
    // A running job's session sent an event with a user-action marker.
    void userActionRequired(std::shared_ptr<corvane::workspace::ToolInstallTask> task);

private:
    void drain();
    QCoro::Task<> drainLoop();
    QCoro::Task<> runTask(TaskPtr task);
    void appendLog(const TaskPtr& task, const QString& message, DeveloperToolInstallState state);
    void finish(const TaskPtr& task, ToolInstallTaskStatus status);
    void broadcastFinished(const TaskPtr& task);
    void broadcastUserAction(const TaskPtr& task);

    Clock m_clock;
    QList<TaskPtr> m_tasks;
    bool m_draining = false;
};

} // namespace corvane::workspace
