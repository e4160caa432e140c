#pragma once

#include <QString>

namespace corvane::ui {

// The initials of a name or e-mail for an avatar: the text split at every
// run of characters other than A-Z, a-z and 0-9; no part gives "CV", one
// part its first two characters, more parts the first character of each of
// the first two; in upper case.
QString initialsFromUser(const QString& text);

} // namespace corvane::ui
