#pragma once

#include <QString>

namespace corvane::workspace {

// Whether a slug from the backend can name one folder below the workspace
// root: not empty, not "." or "..", and without "/", "\" or NUL, so that the
// folder built from it cannot lie outside the root.
bool isSafeFolderName(const QString& name);

} // namespace corvane::workspace
