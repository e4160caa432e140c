/*
 * Runs install jobs one after another in list order and reports their progress through signals.
 * enqueue() appends a job and calls drain(), which starts the loop unless one is active; the loop
 * hands each queued job to runTask(), which copies the session's events into the job and ends in
 * finish(). Finished jobs stay listed until remove() or clearFinished() takes them out. The
 * service can be destroyed while a coroutine waits, so the coroutines test a QPointer before they
 * use its members again.
 */
#include "tool_install_queue_service.h"

#include "core/app_exception.h"
#include "core/async.h"

#include <QPointer>

#include <utility>

namespace corvane::workspace {

namespace {

ToolInstallTaskStatus statusFromOutcome(DeveloperToolInstallState state)
{
    switch (state) {
    case DeveloperToolInstallState::success:
        return ToolInstallTaskStatus::success;
    case DeveloperToolInstallState::cancelled:
        return ToolInstallTaskStatus::cancelled;
    // Running is listed to keep the switch complete; ToolInstallOutcome::result() yields final
    // states only.
    case DeveloperToolInstallState::running:
    case DeveloperToolInstallState::failure:
        break;
    }
    return ToolInstallTaskStatus::failure;
}

} // namespace

ToolInstallQueueService::ToolInstallQueueService(QObject* parent)
    : ToolInstallQueueService(&QDateTime::currentDateTime, parent)
{
}

ToolInstallQueueService::ToolInstallQueueService(Clock clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
}

ToolInstallQueueService::~ToolInstallQueueService() = default;

ToolInstallQueueService::TaskPtr ToolInstallQueueService::enqueue(const QString& label, ToolInstallTask::Runner runner,
    const DeveloperToolStatus& tool, ToolInstallTask::Operation operation)
{
    // A repeated request gets the unfinished job back and its new runner is discarded. The same
    // executable with another operation, or a job that has finished, does not match and a new job
    // is added.
    for (const TaskPtr& task : std::as_const(m_tasks)) {
        if (!task->isFinished() && task->tool().executable() == tool.executable() && task->operation() == operation)
            return task;
    }
    TaskPtr task(new ToolInstallTask(label, std::move(runner), tool, operation));
    // The job must be in the list before drain(), because the loop ends when it finds nothing
    // queued.
    m_tasks.append(task);
    Q_EMIT changed();
    drain();
    return task;
}

ToolInstallQueueService::TaskPtr ToolInstallQueueService::activeTaskFor(const QString& executable) const
{
    // With two unfinished operations on one executable, the earlier one in the list is returned.
    for (const TaskPtr& task : m_tasks) {
        if (!task->isFinished() && task->tool().executable() == executable)
            return task;
    }
    return nullptr;
}

void ToolInstallQueueService::cancel(const TaskPtr& task)
{
    if (!task)
        return;
    if (task->status() == ToolInstallTaskStatus::queued) {
        // The parameter may refer to an element of the list, so a copy keeps the job alive should
        // a call below lead to its removal. Once its status is cancelled, the loop passes it over
        // and its runner is not called.
        const TaskPtr keep = task;
        keep->setStatus(ToolInstallTaskStatus::cancelled);
        keep->m_finishedAt = m_clock();
        broadcastFinished(keep);
        Q_EMIT changed();
        return;
    }
    if (task->status() == ToolInstallTaskStatus::running && task->m_cancel) {
        // This only asks the session to stop: the job stays running until runTask() has read the
        // stream to its end. The copy keeps the function alive if finish() clears m_cancel
        // meanwhile.
        const std::function<void()> cancelSession = task->m_cancel;
        cancelSession();
    }
}

void ToolInstallQueueService::remove(const TaskPtr& task)
{
    // The order matters: removeOne() runs only for a finished job, so an active one stays listed.
    if (!task || !task->isFinished() || !m_tasks.removeOne(task))
        return;
    Q_EMIT changed();
}

void ToolInstallQueueService::clearFinished()
{
    m_tasks.removeIf([](const TaskPtr& task) { return task->isFinished(); });
    Q_EMIT changed();
}

int ToolInstallQueueService::activeCount() const
{
    int count = 0;
    for (const TaskPtr& task : m_tasks) {
        if (!task->isFinished())
            ++count;
    }
    return count;
}

bool ToolInstallQueueService::hasFailedTasks() const
{
    for (const TaskPtr& task : m_tasks) {
        if (task->status() == ToolInstallTaskStatus::failure)
            return true;
    }
    return false;
}

void ToolInstallQueueService::drain()
{
    if (m_draining)
        return; // the running loop picks the new job up
    // A QCoro task runs at once up to its first wait, so the loop may end and clear this flag
    // within the call below. Setting it afterwards would leave it true with no loop running.
    m_draining = true;
    core::spawnDetached(drainLoop());
}

QCoro::Task<> ToolInstallQueueService::drainLoop()
{
    const QPointer<ToolInstallQueueService> self(this);
    try {
        for (;;) {
            // The search starts from the front each round because the list can change during a
            // job. With the states success, cancelled, queued, the third job is next.
            TaskPtr next;
            for (const TaskPtr& task : std::as_const(m_tasks)) {
                if (task->status() == ToolInstallTaskStatus::queued) {
                    next = task;
                    break;
                }
            }
            if (!next) {
                // Nothing suspends between the search and this reset, so a job added later finds
                // the flag false and starts a new loop.
                m_draining = false;
                co_return;
            }
            co_await runTask(next);
            if (!self)
                co_return;
        }
    } catch (...) {
        if (self)
            m_draining = false; // the next enqueue starts a new loop
        throw;
    }
}

// The job is taken by value, so it outlives its removal from the list while the coroutine waits.
QCoro::Task<> ToolInstallQueueService::runTask(TaskPtr task)
{
    const QPointer<ToolInstallQueueService> self(this);
    task->m_startedAt = m_clock();

    // The session starts before the job reads as running, so that the one
    // notification of the start already tells whether it can be cancelled.
    ToolInstallOutcome outcome;
    std::optional<ToolInstallSession> session;
    // An error from the runner is held until the job reads as running, so a failed start also goes
    // through running, a log line and then failure.
    std::exception_ptr startError;
    try {
        session = task->m_runner();
        // A session without cancel gives an empty function, and cancel() then leaves the running
        // job alone.
        task->m_cancel = session->cancelAction();
    } catch (...) {
        startError = std::current_exception();
    }
    task->setStatus(ToolInstallTaskStatus::running);
    Q_EMIT changed();
    if (startError) {
        appendLog(task, QStringLiteral("Installation fehlgeschlagen: ") + core::describeException(startError),
            DeveloperToolInstallState::failure);
        outcome.record(ToolInstallProgress(QString(), DeveloperToolInstallState::failure));
    }
    if (session) {
        while (const std::optional<ToolInstallProgress> event = co_await session->next()) {
            if (!self)
                co_return;
            appendLog(task, event->message(), event->state());
            // A pending action survives later running lines and is cleared by a final event
            // without one. For example, an action, a plain running line and a plain success set
            // it, keep it and clear it.
            if (event->userAction())
                task->m_pendingAction = event->userAction();
            else if (event->isFinal())
                task->m_pendingAction.reset();
            Q_EMIT task->changed();
            if (event->userAction())
                broadcastUserAction(task);
            outcome.record(*event);
        }
        if (!self)
            co_return;
    }
    // The status follows the end of the stream, not the final event, so the next job waits until
    // the producer has closed.
    finish(task, statusFromOutcome(outcome.result()));
}

void ToolInstallQueueService::appendLog(const TaskPtr& task, const QString& message, DeveloperToolInstallState state)
{
    task->m_log.append(ToolInstallLogEntry(message, state, m_clock()));
}

void ToolInstallQueueService::finish(const TaskPtr& task, ToolInstallTaskStatus status)
{
    // This releases the session copy that the cancel action holds.
    task->m_cancel = nullptr;
    task->m_finishedAt = m_clock();
    task->setStatus(status);
    broadcastFinished(task);
    Q_EMIT changed();
}

void ToolInstallQueueService::broadcastFinished(const TaskPtr& task)
{
    // Queued, so slots run after finish() or cancel() has completed its changes. The captured
    // pointer keeps a removed job alive, and Qt drops the call if the service is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, task]() { Q_EMIT finishedTasks(task); }, Qt::QueuedConnection);
}

void ToolInstallQueueService::broadcastUserAction(const TaskPtr& task)
{
    // By the time the slots run, the job may have received further events or finished.
    QMetaObject::invokeMethod(
        this, [this, task]() { Q_EMIT userActionRequired(task); }, Qt::QueuedConnection);
}

} // namespace corvane::workspace

#include "moc_tool_install_queue_service.cpp"
