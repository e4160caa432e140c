#pragma once

#include <QString>

namespace corvane::core {

// Removes what looks like a credential from a text bound for a log line or a
// crash report: bearer tokens, JSON web tokens, token-like query and JSON
// members ("access_token", "refresh_token", "id_token_hint", "token", "code",
// "password", ...) and user:password in URLs.
QString redactSecrets(const QString& text);

} // namespace corvane::core
