#pragma once

#include <QString>

namespace corvane::core {

// Removes credentials from a text bound for a log line, a crash report or a
// debug report, and keeps everything else a reader needs (exit codes, error
// codes such as ENOENT): bearer and basic credentials, JSON web tokens,
// token-like query, form and JSON members ("access_token", "refresh_token",
// "id_token_hint", "token", "password", ...), an authorization code where it
// travels (a "code" member of a URL query or a form body), and the user info
// of URLs.
QString redactSecrets(const QString& text);

} // namespace corvane::core
