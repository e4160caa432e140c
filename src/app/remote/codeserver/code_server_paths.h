#pragma once

#include "workspace/models/workspace_repository.h"
#include "workspace/process/process_context.h"

#include <QList>
#include <QString>

namespace corvane::remote {

// Where the app keeps code-server's files: the configuration folder
// ".config/corvane" of the home folder holds the state file, the extensions
// folder that all instances share, and one user-data folder and workspace
// file per project.
class CodeServerPaths final {
public:
    // A relative home folder gives relative paths.
    explicit CodeServerPaths(QString home);

    // The app's one rule: HOME when set, "." when not.
    static QString homeDirectory(const workspace::ProcessContext& context);

    const QString& home() const { return m_home; }
    QString configDirectory() const;
    QString stateFile() const;
    QString sharedExtensionsDirectory() const;
    QString userDataDirectory(const QString& storageName) const;
    QString workspaceFile(const QString& storageName) const;

    // The base (trimmed) and the name with one "/" between; a base that ends
    // in "/" or "\" is joined directly, an empty base gives the name.
    static QString joinPath(const QString& base, const QString& name);

    // A folder name for the project: the slug, then "-" and the key when the
    // key differs; runs of characters other than ASCII letters, digits, "_",
    // "." and "-" become one "-". An empty name, and "." or ".." (which would
    // name the parent folders), become "project".
    static QString safeProjectStorageName(const QString& key, const QString& slug);

    // The folder code-server opens: the project folder when it exists, else
    // the parent of the first repository folder that exists, else the
    // project path or the workspace root joined with the slug, created.
    // Raises core::AppException when that last folder cannot be created, and
    // for a slug that is no single folder name (it would leave the root).
    static QString resolveWorkspacePath(const QString& projectPath, const QString& slug,
        const QList<workspace::WorkspaceRepository>& repositories, const QString& workspaceRoot);

private:
    QString m_home;
};

} // namespace corvane::remote
