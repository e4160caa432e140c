#pragma once

#include <QString>

namespace corvane::core {

// The name in the account entry of this process's real user id
// (getpwuid(getuid())), empty when the id has no entry. The environment's
// USER plays no part: any process of the user can set it to another
// account's name (or to "#0", sudo's way of writing user id 0).
QString processAccountName();

// The home folder in the account entry of user id 0 (root), empty when there
// is none.
QString rootAccountHome();

} // namespace corvane::core
