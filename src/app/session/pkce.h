#pragma once

#include <QString>

namespace corvane::session {

// The proof key of the authorization code flow (RFC 7636, method S256) and
// the random texts of the sign-in.
class Pkce final {
public:
    static constexpr int verifierLength = 64;
    static constexpr int stateLength = 32;

    // Characters drawn uniformly from the 66 unreserved URL characters with
    // the system's cryptographically secure source.
    static QString generateRandomString(int length);
    // Base64 URL-safe SHA-256 of the verifier's UTF-8 bytes, without "=".
    static QString codeChallenge(const QString& verifier);
};

} // namespace corvane::session
