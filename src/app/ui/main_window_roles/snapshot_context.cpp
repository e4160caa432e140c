/*
 * Copies the selected organization and the project ids in session order, so later changes of the
 * session leave the result untouched.
 */
#include "snapshot_context.h"

#include "session/auth_session_service.h"

namespace corvane::ui {

SnapshotContext SnapshotContext::of(const session::AuthSessionService& session)
{
    SnapshotContext context;
    context.organizationId = session.selectedOrganizationId();
    for (const session::UserProject& project : session.projects())
        context.projectIds.append(project.id);
    return context;
}

} // namespace corvane::ui
