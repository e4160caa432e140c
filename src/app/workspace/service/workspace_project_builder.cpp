/*
 * Turns the user's projects into workspace projects by joining backend data with what lies on
 * disk. buildAll filters out slugs that name no folder, starts one build per remaining project,
 * awaits them all and sorts the result. Each build inspects its folder first, derives the health
 * from that and then fetches the components. A folder that cannot be read fails the whole load,
 * whereas failed components only leave that project's list empty.
 */
#include "workspace_project_builder.h"

#include "folder_name.h"
#include "repository_folder_finder.h"

#include "core/qb_logger.h"
#include "workspace/backend/workspace_backend.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <vector>

namespace corvane::workspace {

using core::QbLogger;

WorkspaceProjectBuilder::WorkspaceProjectBuilder(WorkspaceBackend& backend)
    : m_backend(backend)
{
}

QCoro::Task<QList<WorkspaceProject>> WorkspaceProjectBuilder::buildAll(
    Placement placement, QList<session::UserProject> sources, QHash<QString, QDateTime> lastOpened)
{
    // In workspace runtime mode the organization slug is no part of the path, so it is not checked
    // there.
    if (!placement.workspaceRuntimeMode && !isSafeFolderName(placement.organizationSlug)) {
        QbLogger::error(
            QStringLiteral("[DeveloperWorkspace] Projects left out: the organization slug names no folder"));
        co_return QList<WorkspaceProject>();
    }
    // A vector rather than a QList, because a QCoro task can be moved but not copied.
    std::vector<QCoro::Task<WorkspaceProject>> builds;
    builds.reserve(static_cast<std::size_t>(sources.size()));
    for (const session::UserProject& source : sources) {
        if (!isSafeFolderName(source.slug)) {
            QbLogger::error(
                QStringLiteral("[DeveloperWorkspace] Project %1 left out: its slug names no folder").arg(source.id));
            continue;
        }
        const auto time = lastOpened.constFind(source.id);
        // A QCoro task starts running when it is called. The folder inspection of each build
        // therefore happens within this loop, one project after another, and the backend requests
        // are what overlaps.
        builds.push_back(
            build(placement, source, time == lastOpened.constEnd() ? std::nullopt : std::optional<QDateTime>(*time)));
    }

    // The builds run side by side; each is awaited to its end so that none
    // is still running when an error ends the load.
    QList<WorkspaceProject> projects;
    std::exception_ptr firstError;
    for (QCoro::Task<WorkspaceProject>& running : builds) {
        try {
            projects.append(co_await std::move(running));
        } catch (...) {
            // Keeps the error of the first failed project in source order; later ones are dropped.
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
    sortProjects(projects);
    co_return projects;
}

// For root /w, organization acme and project shop this gives /w/acme/shop, or /w/shop in workspace
// runtime mode.
QString WorkspaceProjectBuilder::projectFolder(const Placement& placement, const QString& projectSlug)
{
    if (placement.workspaceRuntimeMode)
        return placement.workspaceRoot + QLatin1Char('/') + projectSlug;
    return placement.workspaceRoot + QLatin1Char('/') + placement.organizationSlug + QLatin1Char('/') + projectSlug;
}

QList<WorkspaceRepository> WorkspaceProjectBuilder::inspectRepositories(bool folderExists, const QString& projectFolder)
{
    QList<WorkspaceRepository> repositories;
    if (!folderExists)
        return repositories;
    for (const QString& folder : RepositoryFolderFinder::find(projectFolder))
        repositories.append(WorkspaceRepository(
            folder.section(QLatin1Char('/'), -1), folder, RepositoryFolderFinder::hasGitFolder(folder)));
    return repositories;
}

// Without a folder the project needs a clone. With repositories api and web it is ready only if
// both have a .git folder; one without it makes the project need a bootstrap.
WorkspaceHealth WorkspaceProjectBuilder::healthOf(bool folderExists, const QList<WorkspaceRepository>& repositories)
{
    if (!folderExists)
        return WorkspaceHealth::needsClone;
    // The emptiness check matters because all_of is true for an empty list, which would report an
    // empty project folder as ready.
    const bool allHaveGit = !repositories.isEmpty()
        && std::all_of(repositories.cbegin(), repositories.cend(),
            [](const WorkspaceRepository& repository) { return repository.hasGit(); });
    return allHaveGit ? WorkspaceHealth::ready : WorkspaceHealth::needsBootstrap;
}

void WorkspaceProjectBuilder::sortProjects(QList<WorkspaceProject>& projects)
{
    // Each criterion decides only when the ones before it tie. A project opened yesterday precedes
    // one created today but never opened; two never opened go by creation time. The stable sort
    // leaves full ties in source order.
    std::stable_sort(projects.begin(), projects.end(), [](const WorkspaceProject& a, const WorkspaceProject& b) {
        if (a.lastOpenedAt().has_value() != b.lastOpenedAt().has_value())
            return a.lastOpenedAt().has_value();
        if (a.lastOpenedAt() && *a.lastOpenedAt() != *b.lastOpenedAt())
            return *a.lastOpenedAt() > *b.lastOpenedAt();
        if (a.createdAt() != b.createdAt())
            return a.createdAt() > b.createdAt();
        return a.name().toLower() < b.name().toLower();
    });
}

// The parameters are taken by value because the coroutine goes on after the caller's loop has
// moved to the next project.
QCoro::Task<WorkspaceProject> WorkspaceProjectBuilder::build(
    Placement placement, session::UserProject source, std::optional<QDateTime> lastOpenedAt)
{
    const QString folder = projectFolder(placement, source.slug);
    // A file of that name does not count, so such a project is treated as not cloned.
    const bool folderExists = QFileInfo(folder).isDir();
    QList<WorkspaceRepository> repositories = inspectRepositories(folderExists, folder);
    const WorkspaceHealth health = healthOf(folderExists, repositories);
    QList<ProjectComponentDescriptor> components = co_await loadComponents(source.id);

    WorkspaceProject::Fields fields;
    fields.id = source.id;
    fields.name = source.name;
    fields.slug = source.slug;
    fields.organizationSlug = placement.organizationSlug;
    fields.localPath = folder;
    fields.health = health;
    fields.description = source.description.trimmed();
    fields.accessLevel = source.accessLevel;
    fields.createdAt = source.createdAt;
    fields.lastOpenedAt = lastOpenedAt;
    fields.gitlabGroupPath = source.gitlabGroupPath;
    fields.repositories = std::move(repositories);
    fields.components = std::move(components);
    co_return WorkspaceProject(std::move(fields));
}

// Catches every error itself, so an unreachable backend still lets the project appear with its
// folder and health.
QCoro::Task<QList<ProjectComponentDescriptor>> WorkspaceProjectBuilder::loadComponents(QString projectId)
{
    QList<ProjectComponentDescriptor> components;
    try {
        const ProjectCloneRepositoriesPayload payload = co_await m_backend.fetchProjectCloneRepositories(projectId);
        for (const ProjectCloneRepository& repository : payload.repositories()) {
            // Repositories that are no component, or have no name, are passed over.
            if (repository.isComponent() && !repository.name().isEmpty())
                components.append(
                    ProjectComponentDescriptor(repository.name(), repository.componentType(), repository.techStack()));
        }
    } catch (...) {
        QbLogger::info(
            QStringLiteral("[DeveloperWorkspace] Components of project %1 could not be loaded").arg(projectId));
        // Drops components gathered before the error, so the list is either complete or empty.
        components.clear();
    }
    co_return components;
}

} // namespace corvane::workspace
