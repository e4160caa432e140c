/*
 * Maps one tool id to the ids whose status may have changed with it, by the first branch that
 * matches. Homebrew comes first in the list wherever it is included with others.
 */
#include "related_executables.h"

#include "install_prerequisites.h"

namespace corvane::workspace {

QStringList relatedExecutablesForInstall(const QString& executable, const QStringList& snapshotExecutables)
{
    const QString brew = QStringLiteral("brew");
    const QString asdf = QStringLiteral("asdf");
    const QString extension = QStringLiteral("corvane-extension");
    QStringList ids;
    if (executable == brew || executable == extension) {
        ids = { executable };
    } else if (executable == asdf) {
        ids = { brew, asdf };
        for (const QString& id : snapshotExecutables) {
            if (id.startsWith(QLatin1String("asdf-plugin-")))
                ids.append(id);
        }
    } else if (executable.startsWith(QLatin1String("asdf-plugin-"))) {
        ids = { brew, asdf, executable };
    } else if (executable == QLatin1String("code") || executable == QLatin1String("cursor")
        || executable == QLatin1String("antigravity")) {
        // Tested before requiresHomebrew, whose branch would leave the extension out.
        ids = { brew, executable, extension };
    } else if (executable == QLatin1String("code-server")) {
        ids = { executable, extension };
    } else if (InstallPrerequisites::requiresHomebrew(executable)) {
        ids = { brew, executable };
    } else {
        ids = { executable };
    }
    // Only the snapshot's plug-in ids can repeat; asdf with two asdf-plugin-java rows still gives
    // brew, asdf, asdf-plugin-java.
    ids.removeDuplicates();
    return ids;
}

} // namespace corvane::workspace
