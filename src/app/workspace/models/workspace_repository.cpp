/*
 * Stores a repository's name, path and Git flag as given; the constructor does not look at the
 * disk.
 */
#include "workspace_repository.h"

#include <utility>

namespace corvane::workspace {

WorkspaceRepository::WorkspaceRepository(QString name, QString path, bool hasGit)
    : m_name(std::move(name))
    , m_path(std::move(path))
    , m_hasGit(hasGit)
{
}

} // namespace corvane::workspace
