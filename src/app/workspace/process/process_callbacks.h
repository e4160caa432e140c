#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QProcess;

namespace corvane::workspace {

// Receives one output line at a time.
using LineCallback = std::function<void(const QString& line)>;
// Receives the started child process once, before its first line, so that the
// caller can stop it (killProcessTree). Keep it in a QPointer: the runner owns
// the process and deletes it when the run ends.
using ProcessCallback = std::function<void(QProcess* process)>;
// Answers whether a tool is present now.
using InstalledTest = std::function<QCoro::Task<bool>()>;

} // namespace corvane::workspace
