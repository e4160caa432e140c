#pragma once

#include "session/user_project.h"
#include "workspace/models/workspace_project.h"

#include <QList>
#include <QString>
#include <functional>

#include <optional>

class QWidget;

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

class MediaImage;

// A project's icon: the URL of the user's project with that id, resolved
// against the backend (absolute and file URLs as they are); none when the
// project is not among them or has no icon.
std::optional<QString> projectIconUrlForProject(const session::AuthSessionService& session, const QString& projectId,
    const QList<session::UserProject>& userProjects);

// The project's rounded icon tile (corner radius 0.22 x size): the icon
// image, or the placeholder when there is no URL or it cannot be loaded.
QWidget* buildProjectIconTile(
    const std::optional<workspace::WorkspaceProject>& project, const std::optional<QString>& iconUrl, int size);
// The tile of a project without an icon: its initials (a folder without a
// project) on the soft primary colour.
QWidget* buildProjectIconPlaceholder(const std::optional<workspace::WorkspaceProject>& project, int size);
// A size x size image loaded by the media rule ("assets/", "file://", else
// the network), the fallback in its place when it cannot be loaded.
MediaImage* buildResolvedProjectIconImage(std::function<QWidget*()> fallback, const QString& url, int size);

// The placeholder's letters: from the name (the slug when the name is
// blank), split at every run of characters other than A-Z, a-z and 0-9; the
// first two characters of one part, the first characters of the first two
// parts, "CV" when nothing is left; upper-cased.
QString projectInitials(const QString& name, const QString& slug);

} // namespace corvane::ui
