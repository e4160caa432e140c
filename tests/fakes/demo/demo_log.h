#pragma once

#include <QString>

namespace corvane::testing {

// One line of the demo peers' log on standard output, written at once:
// the time, the peer ("backend", "sign-in", "homepage", "git", "gateway")
// and the text. Requests are logged by method and path only: queries,
// headers and bodies can hold tokens.
void demoLog(const QString& peer, const QString& text);

} // namespace corvane::testing
