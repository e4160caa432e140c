#pragma once

#include <QString>

namespace corvane::workspace {

// One repository folder of a project on disk.
class WorkspaceRepository final {
public:
    WorkspaceRepository() = default;
    WorkspaceRepository(QString name, QString path, bool hasGit);

    // The folder's last path segment.
    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }
    // The folder holds a ".git" folder.
    bool hasGit() const { return m_hasGit; }

private:
    QString m_name;
    QString m_path;
    bool m_hasGit = false;
};

} // namespace corvane::workspace
