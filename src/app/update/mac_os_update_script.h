#pragma once

#include "core/system_paths.h"

#include <QString>

namespace corvane::update {

// The installer script of a macOS update: it mounts the disk image read-only
// and hidden at a fresh folder, takes the first app bundle at its top level,
// waits until the app's process has ended, puts a copy of the bundle in
// place of the installed one in the Applications folder, opens it, and on
// any exit detaches the image. The copy is made beside the installed bundle
// first, so a failed copy leaves the installed app as it was.
class MacOsUpdateScript final {
public:
    MacOsUpdateScript() = delete;

    // hdiutil, ditto, open and the shell utilities run by name; the
    // Applications folder and the temporary folder of the mount point come
    // from the paths.
    static QString build(const QString& diskImagePath, qint64 processId, const core::SystemPaths& paths);
};

} // namespace corvane::update
