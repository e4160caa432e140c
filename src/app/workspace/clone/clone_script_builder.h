#pragma once

#include "workspace/models/project_clone_repository.h"

#include <QList>
#include <QString>

namespace corvane::workspace {

// The bash script that clones a project's missing repositories and updates
// the existing ones, printing one German progress line per step:
//
//   Klonen: <Git server path> -> <local path>
//   Aktualisiere: <local path>
//   Abgeschlossen: <local path>
//   Übersprungen (lokale Änderungen): <local path>
//   Klonen fehlgeschlagen: <local path>
//   Aktualisieren fehlgeschlagen: <local path>
//   Keine Repositories zum Klonen hinterlegt.
//
// Git's own output passes through among these lines. One repository's
// failure does not stop the others; the exit status is 1 when any failed.
// Every value from the backend enters the script as a single-quoted shell
// word of its own (one call per repository), so no name can add a
// repository, a field or a command, and "--" ends git's options before the
// URL and folder. The script holds no token: its git commands use the
// workspace credential helper alone. Each repository it clones or updates
// includes the workspace Git configuration from its own configuration
// (read after every global and system file), so that the workspace's empty
// helper entry and credential helper come after any helper the user adds
// elsewhere. An existing folder whose origin is another repository is left
// as it is and its step fails.
class CloneScriptBuilder final {
public:
    static inline const QString workingBranch = QStringLiteral("main");

    // Raises core::StateError without a host in the web origin.
    // workspaceConfigPath: the workspace Git configuration in Git's path
    // form; empty: the repositories include nothing.
    static QString build(const QString& webOrigin, const QString& groupPath, const QString& projectPath,
        const QList<ProjectCloneRepository>& repositories, const QString& credentialHelper,
        const QString& workspaceConfigPath = QString());

    // The repository's path on the Git server as it goes into the script:
    // control characters percent-encoded, so that a line stays one line.
    static QString scriptGitPath(const ProjectCloneRepository& repository, const QString& groupPath);
};

} // namespace corvane::workspace
