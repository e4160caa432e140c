/*
 * Joins the producer and the consumer of a long operation through one shared Control, which holds
 * the stream, the cancel state and the steps. start() or create() makes the pair: the reporter
 * adds events, and the session reads them through next(), outcome() or progress(). A cancel queues
 * its own event but leaves the stream open until the reporter closes it or its last copy is gone.
 */
#include "tool_install_session.h"

#include "core/async.h"

namespace corvane::workspace {

struct ToolInstallSession::Control {
    ProgressStream<ToolInstallProgress> stream;
    std::optional<QString> cancelledMessage;
    std::optional<QString> cancelledMessageOverride;
    bool cancelled = false;
    std::function<void()> cancelHandler;
    QList<InstallProgressStep> steps;

    void add(const QString& message, DeveloperToolInstallState state, const std::optional<QString>& userAction)
    {
        // The event takes the steps as they are now; a later setSteps() does not alter events
        // already queued.
        stream.add(ToolInstallProgress(message, state, steps, userAction));
    }

    void close()
    {
        // Dropping the handler frees what it captured, even while a session copy keeps Control
        // alive.
        cancelHandler = nullptr;
        stream.close();
    }
};

// One token is shared by all copies of a reporter, so its destructor runs when the last copy goes.
// Closing again after an explicit close has no effect on the stream.
struct ToolInstallReporter::Token {
    explicit Token(std::shared_ptr<ToolInstallSession::Control> session)
        : control(std::move(session))
    {
    }
    ~Token() { control->close(); }
    Q_DISABLE_COPY_MOVE(Token)

    std::shared_ptr<ToolInstallSession::Control> control;
};

ToolInstallSession::ToolInstallSession(std::shared_ptr<Control> control)
    : d(std::move(control))
{
}

ToolInstallSession ToolInstallSession::start(std::optional<QString> cancelledMessage, Work work)
{
    auto [session, reporter] = create(std::move(cancelledMessage));
    core::spawnDetached(drive(std::move(reporter), std::move(work)));
    return session;
}

std::pair<ToolInstallSession, ToolInstallReporter> ToolInstallSession::create(std::optional<QString> cancelledMessage)
{
    auto control = std::make_shared<Control>();
    control->cancelledMessage = std::move(cancelledMessage);
    return { ToolInstallSession(control), ToolInstallReporter(control) };
}

// The work is a parameter of this coroutine, so the function object (and
// whatever its lambda captured) lives as long as the work runs.
QCoro::Task<> ToolInstallSession::drive(ToolInstallReporter reporter, Work work)
{
    try {
        co_await work(reporter);
    } catch (...) {
        // Closing before the rethrow lets a waiting consumer see the end of the stream.
        reporter.close();
        throw;
    }
    reporter.close();
}

QCoro::Task<std::optional<ToolInstallProgress>> ToolInstallSession::next() const
{
    return d->stream.next();
}

QCoro::Task<DeveloperToolInstallState> ToolInstallSession::outcome() const
{
    // The coroutine holds its own stream copy, so it does not need the session object once it has
    // started waiting.
    const ProgressStream<ToolInstallProgress> stream = d->stream;
    ToolInstallOutcome outcome;
    while (const std::optional<ToolInstallProgress> event = co_await stream.next())
        outcome.record(*event);
    co_return outcome.result();
}

bool ToolInstallSession::canCancel() const
{
    return d->cancelledMessage.has_value();
}

void ToolInstallSession::cancel() const
{
    // A session without a cancelled message leaves here, which is why the message can be
    // dereferenced below.
    if (!canCancel() || d->cancelled || d->stream.isClosed())
        return;
    // Set before the handler runs, so a fail() caused by stopping the work is ignored and a nested
    // cancel() returns.
    d->cancelled = true;
    // The handler is called through a copy because close() clears the stored one, possibly during
    // the call. The handler must not close the stream itself, or the cancelled event below would
    // be refused.
    if (const std::function<void()> handler = d->cancelHandler)
        handler();
    d->add(
        d->cancelledMessageOverride.value_or(*d->cancelledMessage), DeveloperToolInstallState::cancelled, std::nullopt);
}

bool ToolInstallSession::isCancelled() const
{
    return d->cancelled;
}

std::function<void()> ToolInstallSession::cancelAction() const
{
    if (!canCancel())
        return {};
    // The captured session keeps Control alive, so the action can outlive the session object it
    // came from.
    return [session = *this]() { session.cancel(); };
}

ProgressStream<ToolInstallProgress> ToolInstallSession::progress() const
{
    return d->stream;
}

ToolInstallReporter::ToolInstallReporter(std::shared_ptr<ToolInstallSession::Control> control)
    : d(control)
    , m_token(std::make_shared<Token>(std::move(control)))
{
}

void ToolInstallReporter::emitProgress(const QString& message, const std::optional<QString>& userAction) const
{
    // There is no cancelled test here: lines sent while the work winds down still reach the
    // consumer until the stream closes.
    d->add(message, DeveloperToolInstallState::running, userAction);
}

void ToolInstallReporter::succeed(const QString& message, const std::optional<QString>& userAction) const
{
    if (d->cancelled || d->stream.isClosed())
        return;
    // The event must go in before the close, as a closed stream refuses events. A fail() after
    // this finds the stream closed and does nothing.
    d->add(message, DeveloperToolInstallState::success, userAction);
    d->close();
}

void ToolInstallReporter::fail(const QString& message, const std::optional<QString>& userAction) const
{
    if (d->cancelled || d->stream.isClosed())
        return;
    d->add(message, DeveloperToolInstallState::failure, userAction);
    d->close();
}

void ToolInstallReporter::close() const
{
    d->close();
}

void ToolInstallReporter::setSteps(QList<InstallProgressStep> steps) const
{
    d->steps = std::move(steps);
}

QList<InstallProgressStep> ToolInstallReporter::steps() const
{
    return d->steps;
}

void ToolInstallReporter::setCancelHandler(std::function<void()> handler) const
{
    // A handler set after a cancel is stored but not called, so work begun that late has to test
    // isCancelled() itself.
    if (!d->stream.isClosed())
        d->cancelHandler = std::move(handler);
}

void ToolInstallReporter::setCancelledMessageOverride(std::optional<QString> message) const
{
    d->cancelledMessageOverride = std::move(message);
}

bool ToolInstallReporter::isCancelled() const
{
    return d->cancelled;
}

bool ToolInstallReporter::isClosed() const
{
    return d->stream.isClosed();
}

} // namespace corvane::workspace
