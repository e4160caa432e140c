#pragma once

#include "child_process_runner.h"

#include <QProcessEnvironment>

namespace corvane::workspace {

// The runner of the app: QProcess, awaited through QCoro. A program name
// without "/" is looked up on the PATH of the children's environment.
class QProcessChildProcessRunner final : public ChildProcessRunner {
public:
    // The app's own environment.
    QProcessChildProcessRunner();
    // A given environment for every child (tests give their own HOME and PATH).
    explicit QProcessChildProcessRunner(QProcessEnvironment environment);

    QCoro::Task<std::optional<ChildProcessResult>> run(
        QString program, QStringList arguments, std::chrono::milliseconds timeLimit) override;

private:
    QString resolveProgram(const QString& program) const;

    QProcessEnvironment m_environment;
};

} // namespace corvane::workspace
