#pragma once

#include <QString>

#include <stdexcept>

namespace corvane::session {

// A backend or sign-in provider request got no HTTP answer at all: no
// connection, a name that does not resolve, or the request's time limit ran
// out.
class BackendTransportError : public std::runtime_error {
public:
    explicit BackendTransportError(const QString& description);
};

} // namespace corvane::session
