#pragma once

#include "core/app_exception.h"

#include <QStringList>

namespace corvane::workspace {

// A child process that the user waits for ended without success: which
// program with which arguments, its exit status, and as message what it
// said on its error output (or a German text of the caller's). The message
// is shown unchanged; the arguments never hold a secret.
class ProcessException : public core::AppException {
public:
    ProcessException(QString executable, QStringList arguments, QString message, int exitCode);

    const QString& executable() const { return m_executable; }
    const QStringList& arguments() const { return m_arguments; }
    int exitCode() const { return m_exitCode; }

private:
    QString m_executable;
    QStringList m_arguments;
    int m_exitCode;
};

} // namespace corvane::workspace
