#include "organization_switch.h"

#include "main_window_context.h"
#include "main_window_services.h"
#include "section_selection.h"
#include "workspace_snapshot_notifier.h"

#include "core/async.h"
#include "core/qb_logger.h"
#include "session/auth_session_service.h"

#include <QPointer>

#include <algorithm>

namespace corvane::ui {

OrganizationSwitch::OrganizationSwitch(
    MainWindowContext& window, std::shared_ptr<MainWindowServices> services, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_services(std::move(services))
{
}

QCoro::Task<> OrganizationSwitch::run(QString organizationId)
{
    QPointer<OrganizationSwitch> self(this);
    session::AuthSessionService& session = m_window.session();
    const std::optional<QString> previous = session.selectedOrganizationId();
    std::exception_ptr failure;
    try {
        co_await session.selectOrganization(organizationId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The session keeps the new selection with the previous projects;
        // selecting the previous organization again puts the two back
        // together (its projects are still the list in force, even when this
        // second load fails too).
        if (previous && *previous != organizationId) {
            try {
                co_await session.selectOrganization(*previous);
            } catch (...) {
                core::QbLogger::error(QStringLiteral("[MainWindow] Reselecting the previous organization failed"),
                    std::current_exception());
            }
        }
        // A switch begun before this one may have ended while this one's
        // organization was selected and left the snapshot to it: the
        // snapshot follows the organization that stays selected.
        if (self && m_window.workspace().snapshot()
            && m_window.workspace().snapshotContext() != m_window.workspace().currentContext())
            co_await patchWorkspaceSnapshotForSession();
        std::rethrow_exception(failure);
    }
    if (!self)
        co_return;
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
    session::AuthSessionService& session = m_window.session();
    const SnapshotContext begun = workspace.currentContext();
    // Kept alive for the load even when the window goes meanwhile.
    const std::shared_ptr<MainWindowServices> services = m_services;
    try {
        QCoro::Task<MainWindowServices::Snapshot> load = services->loadSnapshot(
            session.selectedOrganization(), session.projects(), m_window.sessionGitIdentity(), workspace.snapshot());
        MainWindowServices::Snapshot snapshot = co_await std::move(load);
        if (!self || patch != m_patches)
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
