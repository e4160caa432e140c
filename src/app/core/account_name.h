#pragma once

#include <QString>

#include <optional>

namespace corvane::core {

// The user's account name, by one rule everywhere: the value of USER,
// trimmed, when it is set and not blank; else the name in the account entry
// of this process's user id (USER is missing when a service manager, cron
// or some launchers start the app); empty when neither gives one.
QString accountNameFrom(const std::optional<QString>& user);

} // namespace corvane::core
