#pragma once

#include "workspace/models/project_clone_repository.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

// Where each repository of a project lands below the project folder. A plain
// repository lands in a folder named after it; a package repository in
// packages/<scope>/<category>/<name>. Every segment taken from the backend
// is one safe folder name: no "/", "\" or control character, and never "."
// or "..", so no repository leaves the project folder.
class CloneRepositoryPaths final {
public:
    // The folder of the package repositories inside the project folder, and
    // how many folders below it each lies (<scope>/<category>/<name>).
    static inline const QString packagesFolder = QStringLiteral("packages");
    static constexpr int packageFolderDepth = 3;

    // Trimmed; "\", "/" and control characters become "-"; a name of only
    // "." or ".." has its dots written as "-".
    static QString safePathSegment(const QString& text);
    // None or blank: empty; else "\" read as "/", split, trimmed, empty parts
    // dropped.
    static QStringList gitlabPathSegments(const std::optional<QString>& path);

    // componentType "package", or a segment "packages" in the Git path.
    static bool isPackageCloneRepository(const ProjectCloneRepository& repository);
    static QString localPackageScope(const ProjectCloneRepository& repository);
    static QString localPackageCategory(const ProjectCloneRepository& repository);
    static QString localRepositoryRelativePath(const ProjectCloneRepository& repository);

    // The trimmed group path; without one "orgs-local/<organization>/<project>"
    // when both slugs are given; else "".
    static QString resolveGitlabGroupPathForClone(
        const QString& groupPath, const QString& organizationSlug, const QString& projectSlug);
};

} // namespace corvane::workspace
