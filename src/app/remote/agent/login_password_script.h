#pragma once

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace corvane::remote {

// Sets the workspace machine's login password when the backend asks for it:
// runs the workspace image's script through non-interactive sudo with the
// password on its standard input, never on a command line or in a log.
class LoginPasswordScript final {
public:
    LoginPasswordScript() = delete;

    static inline const QString scriptPath = QStringLiteral("/usr/local/bin/quelbrook-apply-login-password.sh");

    // Never raises: the outcome is logged. A run past the limit is ended
    // with its process group.
    static QCoro::Task<> apply(workspace::ProcessContext context, QString password, std::chrono::milliseconds limit);
};

} // namespace corvane::remote
