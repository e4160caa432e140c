#pragma once

#include <QString>

namespace corvane::session {

// An id as one segment of a request path: every character other than
// letters, digits, "-", "_" and "~" is percent-encoded, so that an id holding
// "/", "?", "#", "%" or dots cannot change which path is asked for.
QString backendPathSegment(const QString& id);

} // namespace corvane::session
