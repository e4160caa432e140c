#pragma once

#include "core/system_paths.h"

#include <QString>

namespace corvane::update {

// The installer script of a macOS update. It mounts the disk image read-only
// and hidden at a fresh folder, takes the first app bundle at its top level
// and waits until the app's process has ended. Then it copies the new bundle
// beside the installed one, moves the installed one aside with one rename,
// moves the new one in its place, deletes the old one and opens the new
// version. Whatever fails, the installed bundle is moved back when it was
// moved aside, and the app is opened again: the user is never left without
// it. Everything the run prints goes to its log; a run that put the new
// version in place leaves a mark beside the log before it opens the app.
class MacOsUpdateScript final {
public:
    MacOsUpdateScript() = delete;

    struct Files {
        // The run's log and its mark of success, in the private download
        // folder.
        QString log;
        QString installedMark;
        // The bundle of the app that starts the update, opened again when
        // the run fails before the installed bundle is known; empty: none.
        QString runningBundle;
    };

    // hdiutil, ditto, open and the shell utilities run by name; the
    // Applications folder and the temporary folder of the mount point come
    // from the paths.
    static QString build(
        const QString& diskImagePath, qint64 processId, const core::SystemPaths& paths, const Files& files);
};

} // namespace corvane::update
