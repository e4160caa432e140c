#pragma once

#include <QString>

#include <functional>

namespace corvane::workspace {

// Makes the entries of a project's "local-configuration" folder visible in
// the project folder: one symbolic link per entry (but ".git" and "scripts"),
// with the relative target "local-configuration/<name>". A link already
// there is replaced; a file or folder of that name is never touched.
class ProjectConfigurationLinks final {
public:
    using Log = std::function<void(const QString& message)>;

    static inline const QString folderName = QStringLiteral("local-configuration");

    // 0 when every link was made or there was nothing to link; 1 when a link
    // failed or a file or folder stood in the way (the linking stops there).
    static int linkLocalConfigurationEntries(const Log& log, const QString& projectPath);
    // Deletes the obsolete link "scripts" of the project folder.
    static void removeObsoleteProjectConfigurationLinks(const Log& log, const QString& projectPath);
    // True when the link was made; false when a file or folder is in the way.
    // Raises core::AppException when the file system refuses.
    static bool createProjectConfigurationSymlink(const QString& name, const QString& projectPath);
    // True when nothing is at the path or the link there was deleted; false
    // for a file or folder. Links are looked at, not followed.
    static bool removeExistingConfigurationLink(const QString& path);
    // The last "/"-separated part, "\" read as "/".
    static QString basename(const QString& path);
};

} // namespace corvane::workspace
