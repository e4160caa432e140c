#pragma once

#include "ui/main_window_roles/desktop_section.h"

#include "session/user_organization.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/workspace_project.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::l10n {
class AppLocalizations;
}
namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

// One result of the quick search: a section, the documentation, a project or
// an organization.
struct SearchTarget {
    QString title;
    QString subtitle;
    DesktopSection section = DesktopSection::projects;
    std::optional<QString> projectId;
    std::optional<QString> organizationId;
    bool isDocs = false;
    std::optional<workspace::WorkspaceProject> project;
    std::optional<session::UserOrganization> organization;
    std::optional<QString> iconUrl;

    // The four sections, the documentation, the snapshot's projects (none
    // without a snapshot) and the session's organizations, in this order.
    static QList<SearchTarget> build(const l10n::AppLocalizations& texts, const session::AuthSessionService& session,
        const std::optional<workspace::DeveloperWorkspaceSnapshot>& snapshot);
    // The title or the subtitle contains the trimmed query, in any letter
    // case; an empty query matches every target.
    bool matches(const QString& query) const;
    // The targets that match, in their order.
    static QList<SearchTarget> filter(const QList<SearchTarget>& targets, const QString& query);
};

} // namespace corvane::ui
