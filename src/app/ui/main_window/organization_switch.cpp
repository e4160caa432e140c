#include "organization_switch.h"

#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/section_selection.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"

#include "ui/main_window_roles/snapshot_source.h"

#include "core/async.h"
#include "core/qb_logger.h"
#include "session/auth_session_service.h"

#include <QPointer>

#include <algorithm>

namespace corvane::ui {

OrganizationSwitch::OrganizationSwitch(
    MainWindowContext& window, std::shared_ptr<SnapshotSource> snapshots, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_snapshots(std::move(snapshots))
{
}

QCoro::Task<> OrganizationSwitch::run(QString organizationId)
{
    QPointer<OrganizationSwitch> self(this);
    session::AuthSessionService& session = m_window.session();
    if (m_running == 0)
        m_projectsOf = session.selectedOrganizationId();
    ++m_running;
    const std::optional<QString> previous = session.selectedOrganizationId();
    std::exception_ptr failure;
    try {
        co_await select(organizationId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The session keeps the new selection with the projects in force;
        // selecting the previous organization again puts the two back
        // together.
        if (self && previous && *previous != organizationId) {
            try {
                co_await select(*previous);
            } catch (...) {
                core::QbLogger::error(QStringLiteral("[MainWindow] Reselecting the previous organization failed"),
                    std::current_exception());
            }
        }
        // That fails too while a switch to it was overtaken before its
        // projects came: the organization whose projects are in force is
        // selected, and stays so even when its own load fails.
        if (self && !selectionHasItsProjects() && m_projectsOf) {
            try {
                co_await select(*m_projectsOf);
            } catch (...) {
                core::QbLogger::error(QStringLiteral("[MainWindow] Reselecting the organization of the projects "
                                                     "in force failed"),
                    std::current_exception());
            }
        }
        // A switch begun before this one may have ended while this one's
        // organization was selected and left the snapshot to it: the
        // snapshot follows the organization that stays selected.
        if (self && m_window.workspace().snapshot() && !snapshotFollowsSelection())
            co_await patchWorkspaceSnapshotForSession();
        if (self)
            --m_running;
        std::rethrow_exception(failure);
    }
    if (!self)
        co_return;
    --m_running;
    // A later switch took over while the projects loaded: it patches.
    if (session.selectedOrganizationId() != organizationId)
        co_return;

    SectionSelection& sections = m_window.sections();
    if (const std::optional<QString>& filter = sections.projectFilter()) {
        const QList<session::UserProject>& projects = session.projects();
        const bool known = std::any_of(projects.cbegin(), projects.cend(),
            [&filter](const session::UserProject& project) { return project.id == *filter; });
        if (!known)
            sections.setProjectFilter(std::nullopt);
    }

    if (sections.section() == DesktopSection::settings) {
        core::spawnDetached(patchWorkspaceSnapshotForSession());
        co_return;
    }
    co_await patchWorkspaceSnapshotForSession();
}

QCoro::Task<> OrganizationSwitch::select(QString organizationId)
{
    QPointer<OrganizationSwitch> self(this);
    session::AuthSessionService& session = m_window.session();
    const bool reload = session.selectedOrganizationId() != organizationId;
    co_await session.selectOrganization(organizationId);
    // The session took the projects only when it loaded them and nobody
    // selected another organization meanwhile.
    if (self && reload && session.selectedOrganizationId() == organizationId)
        m_projectsOf = organizationId;
}

bool OrganizationSwitch::selectionHasItsProjects() const
{
    return m_window.session().selectedOrganizationId() == m_projectsOf;
}

bool OrganizationSwitch::snapshotFollowsSelection() const
{
    WorkspaceSnapshotNotifier& workspace = m_window.workspace();
    return workspace.snapshotContext() == workspace.currentContext();
}

QCoro::Task<> OrganizationSwitch::patchWorkspaceSnapshotForSession()
{
    QPointer<OrganizationSwitch> self(this);
    WorkspaceSnapshotNotifier& workspace = m_window.workspace();
    if (!workspace.snapshot()) {
        const SnapshotReloadOptions quietReuse { .quiet = true, .reuseTools = true };
        co_await m_window.restartWorkspaceSnapshot(quietReuse);
        co_return;
    }
    const quint64 patch = ++m_patches;
    const SnapshotContext begun = workspace.currentContext();
    // Kept alive for the load even when the window goes meanwhile.
    const std::shared_ptr<SnapshotSource> snapshots = m_snapshots;
    try {
        QCoro::Task<SnapshotSource::Snapshot> load = snapshots->loadForSession(workspace.snapshot());
        SnapshotSource::Snapshot snapshot = co_await std::move(load);
        if (!self || !isLatestPatch(patch))
            co_return;
        // Stored only while the session still holds what it was built for.
        m_window.workspace().applySnapshot(std::move(snapshot), begun);
    } catch (...) {
        // The previous snapshot stays; nothing is shown.
        core::QbLogger::error(QStringLiteral("[MainWindow] Patching the workspace snapshot after an organization "
                                             "switch failed"),
            std::current_exception());
    }
}

} // namespace corvane::ui

#include "moc_organization_switch.cpp"
