#pragma once

#include "progress_stream.h"
#include "tool_install_progress.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace corvane::workspace {

class ToolInstallReporter;

// The handle of one long operation (install, removal, Git configuration,
// clone): its progress events and, for most, a cancel action. The operation
// returns the session at once and works on; the session's one consumer reads
// every event in order, also those sent before it started reading: running
// events, then one final success or failure, then the end. Cancel acts once:
// it sends the cancelled event at once, and no success or failure follows.
// A stream that ends without a final event counts as failed. Copies share
// the same session.
//
// Producing one:
//     return ToolInstallSession::start(QStringLiteral("Installation abgebrochen."),
//         [this, id](ToolInstallReporter reporter) { return runInstall(id, reporter); });
// Consuming one in a coroutine:
//     while (const auto event = co_await session.next()) { ... }
// or only its outcome: co_await session.outcome(). Screens use
// ToolInstallSessionWatcher for Qt signals.
class ToolInstallSession final {
public:
    using Work = std::function<QCoro::Task<>(ToolInstallReporter)>;

    // Starts the work at once (it runs to its first wait before this
    // returns). cancelledMessage is the message of the cancelled event; none
    // gives a session without cancel. The session closes when the work ends,
    // however it ends; an error escaping the work closes it without a final
    // event and goes on to the handler of uncaught errors.
    static ToolInstallSession start(std::optional<QString> cancelledMessage, Work work);
    // A session and the reporter that feeds it, for producers that drive it
    // themselves. The session closes when the last copy of the reporter is
    // gone, should the producer not close it before.
    static std::pair<ToolInstallSession, ToolInstallReporter> create(std::optional<QString> cancelledMessage);

    // The next event, or none at the end of the stream.
    QCoro::Task<std::optional<ToolInstallProgress>> next() const;
    // Reads every remaining event and gives the outcome.
    QCoro::Task<DeveloperToolInstallState> outcome() const;

    bool canCancel() const;
    // Acts once, and not at all after the stream has closed.
    void cancel() const;
    bool isCancelled() const;
    // The cancel action as a function, or an empty function for a session
    // without cancel.
    std::function<void()> cancelAction() const;

    // The event stream itself (used by ToolInstallSessionWatcher).
    ProgressStream<ToolInstallProgress> progress() const;

private:
    friend class ToolInstallReporter;
    struct Control;
    explicit ToolInstallSession(std::shared_ptr<Control> control);
    static QCoro::Task<> drive(ToolInstallReporter reporter, Work work);

    std::shared_ptr<Control> d;
};

// The producer's side of a ToolInstallSession. Copies share the session.
class ToolInstallReporter final {
public:
    // A running event with the session's current steps.
    void emitProgress(const QString& message, const std::optional<QString>& userAction = {}) const;
    // The final event, then the end of the stream. Ignored once the session
    // was cancelled or has closed.
    void succeed(const QString& message, const std::optional<QString>& userAction = {}) const;
    void fail(const QString& message, const std::optional<QString>& userAction = {}) const;
    // Ends the stream without a further event (after a cancel, or when the
    // work stops early); the consumer counts a stream without a final event
    // as failed.
    void close() const;

    // The step list that every later event carries (the clone's plan).
    void setSteps(QList<InstallProgressStep> steps) const;
    QList<InstallProgressStep> steps() const;

    // Runs when the session is cancelled, before the cancelled event is sent
    // (stops the child process under way). It is dropped when the stream
    // closes; it must not hold a copy of this reporter.
    void setCancelHandler(std::function<void()> handler) const;
    // While set, a cancel sends this text in place of the session's own
    // cancelled message (a step whose work a cancel cannot stop says so).
    void setCancelledMessageOverride(std::optional<QString> message) const;

    bool isCancelled() const;
    bool isClosed() const;

private:
    friend class ToolInstallSession;
    struct Token;
    explicit ToolInstallReporter(std::shared_ptr<ToolInstallSession::Control> control);

    std::shared_ptr<ToolInstallSession::Control> d;
    std::shared_ptr<Token> m_token; // the last copy gone closes the session
};

} // namespace corvane::workspace
