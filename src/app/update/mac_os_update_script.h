#pragma once

#include "core/system_paths.h"

#include <QString>

namespace corvane::update {

// The installer script of a macOS update. It mounts the disk image read-only
// and hidden at a fresh folder, takes the first app bundle at its top level
// and waits until the app's process has ended. Then it copies the new bundle
// beside the installed one, moves the installed one aside with one rename,
// moves the new one in its place, deletes the old one and opens the new
// version. Whatever fails, and when a signal ends it (TERM, HUP, INT), the
// installed bundle is moved back when it was moved aside, and the app is
// opened again: the user is never left without it. Only a run killed
// outright between the two renames leaves the installed bundle aside; the
// next start of the app puts it back (putBackMovedAsideBundles). Everything
// the run prints goes to its log. Just before the new version goes into
// place, the run writes a mark beside the log that names its copy; the
// failure path removes it. The new version is in place when the mark is
// there and the copy it names is not (installedMarkHolds).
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

    // Beside "<name>.app" in the Applications folder a run keeps its copy
    // as ".<name>.app.corvane-update-<run>" and the installed bundle, while
    // it is aside, as ".<name>.app.corvane-previous-<run>", where <run> is
    // the run's start (YYYYMMDDhhmmss) and its process id. Earlier versions
    // of the script used the names without "-<run>".
    static inline const QString stagedSuffix = QStringLiteral(".corvane-update");
    static inline const QString previousSuffix = QStringLiteral(".corvane-previous");

    // Whether a run's mark says the new version went into place: the copy
    // it names is gone (an empty mark, from an earlier version of the
    // script, counts as well). False without a mark.
    static bool installedMarkHolds(const QString& markPath);

    // A bundle moved aside by a run that never ended (killed between the
    // two renames) whose place in the Applications folder is empty goes
    // back to that place; of several, the latest run's. Answers a line for
    // each bundle put back or that could not be put back.
    static QStringList putBackMovedAsideBundles(const QString& applicationsFolder);
};

} // namespace corvane::update
