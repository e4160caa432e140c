#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::workspace {

// How a child process ended.
struct ChildProcessResult {
    int exitCode = -1;
    QByteArray standardOutput;

    bool succeeded() const { return exitCode == 0; }
};

// Runs one program with an explicit argument list, without a shell, and
// waits for its end without blocking the event loop. The workspace helpers
// take it at construction so that tests can hand their own environment to
// the children.
class ChildProcessRunner {
public:
    static constexpr std::chrono::milliseconds noTimeLimit { -1 };

    virtual ~ChildProcessRunner() = default;

    // None when the program could not be started, crashed, or did not end
    // within the time limit (it is then killed).
    virtual QCoro::Task<std::optional<ChildProcessResult>> run(
        QString program, QStringList arguments, std::chrono::milliseconds timeLimit = noTimeLimit)
        = 0;
};

} // namespace corvane::workspace
