#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::core {

// Whether a keyring service could answer the credential store at all, asked
// of the session bus (not of the keyring, so no unlock prompt comes up).
struct SecretServicePresence {
    enum class State {
        present, // a provider owns the service, or the bus can start one
        absent, // no session bus, or nothing provides the service
        noAnswer, // the bus did not answer within the limit
    };
    State state = State::absent;
    QString detail; // for the log: why
};

// Asks the session bus; limit: how long each of its answers may take (none:
// the bus's own default).
QCoro::Task<SecretServicePresence> probeSecretService(std::optional<std::chrono::milliseconds> limit);

} // namespace corvane::core
