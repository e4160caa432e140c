#pragma once

#include <QString>

namespace corvane::session {

// An id as one segment of a request path: every character other than
// letters, digits, "-", ".", "_" and "~" is percent-encoded, so that an id
// holding "/", "?", "#" or "%" cannot change which path is asked for. An id
// that is empty, "." or ".." would change the path whatever its encoding (a
// URL reads "%2E" as "."), and raises BackendRequestException.
QString backendPathSegment(const QString& id);

} // namespace corvane::session
