#pragma once

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::support {

// Runs one program with its arguments, without a shell, and gives its exit
// code. The program is looked up on the PATH of the environment the child
// gets; tests hand in an environment with their own HOME and PATH.
class CommandRunner final {
public:
    explicit CommandRunner(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
        std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // None when the program was not found, did not start, crashed or did not
    // end within the time limit (it is killed then).
    QCoro::Task<std::optional<int>> exitCode(const QString& program, const QStringList& arguments) const;

private:
    QProcessEnvironment m_environment;
    std::chrono::milliseconds m_timeout;
};

} // namespace corvane::support
