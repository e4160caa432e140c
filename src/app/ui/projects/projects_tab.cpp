/*
 * Builds the projects section as a widget that fills itself once it sits where localized texts can
 * be found. Parent and language changes both lead to rebuild(), which drops the old content and
 * picks one of three views from the session's selected organization and the snapshot. The view
 * without projects also follows the top-level window's height through an event filter, while the
 * grid view turns date groups into cards whose callbacks start detached tasks.
 */
#include "projects_tab.h"

#include "local_project_overview_card.h"
#include "project_date_groups.h"
#include "project_overview_grid.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/kit/centered_empty_state.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/localized.h"
#include "ui/kit/panel_surface.h"
#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_projects.h"
#include "ui/main_window_roles/main_window_roles.h"
#include "ui/widgets/project_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

QWidget* buildProjectsTab(const MainWindowRoles& window, const workspace::DeveloperWorkspaceSnapshot& snapshot)
{
    // Returned without a parent and still empty; the ParentChange event sent when the caller
    // places it triggers the first build.
    return new ProjectsTab(window.context, window.projects, snapshot);
}

ProjectsTab::ProjectsTab(MainWindowContext& window, MainWindowProjects& projects, Snapshot snapshot, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_projects(projects)
    , m_snapshot(std::move(snapshot))
{
    setObjectName(QStringLiteral("local-projects-tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

int ProjectsTab::noProjectsHeight(int windowHeight)
{
    // A 700 px window gives 480; 450 gives 280 and 900 gives 560, the two limits.
    return std::clamp(windowHeight - 220, 280, 560);
}

void ProjectsTab::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

void ProjectsTab::rebuild()
{
    // Without texts the current content stays, because the return comes before anything is torn
    // down.
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    if (m_content) {
        // deleteLater() leaves the old content alive until the event loop runs, so it is hidden
        // now to keep it from showing beside its replacement.
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    // The old widgets still exist at this point, so these pointers would not have become null by
    // themselves and the getters would return outdated views.
    m_grid = nullptr;
    m_noProjectsBox = nullptr;

    const session::AuthSessionService& session = m_window.session();
    if (!session.selectedOrganization()) {
        // Also when the snapshot still holds projects.
        m_shown = Shown::noOrganization;
        m_content = new PanelSurface(
            new EmptyState(texts->local_empty_no_organization_title(), texts->local_empty_no_organization_body()));
    } else if (m_snapshot.projects().isEmpty()) {
        m_shown = Shown::noProjects;
        // The lambda captures the role instead of this tab, so the detached task does not depend
        // on the tab.
        MainWindowProjects* projects = &m_projects;
        auto* emptyState = new CenteredEmptyState(QStringLiteral("folder"), texts->local_empty_no_projects_body(),
            texts->local_empty_no_projects_title(), texts->local_empty_no_projects_cta(),
            [projects] { core::spawnDetached(projects->openCreateProjectInCorvane()); });
        emptyState->button()->setObjectName(QStringLiteral("local-projects-create"));
        m_noProjectsBox = new QWidget;
        m_noProjectsBox->setObjectName(QStringLiteral("local-projects-empty"));
        // Centred, as wide as its 420 px allow.
        emptyState->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        // The 1:100:1 stretch gives the middle nearly all the width until it reaches its maximum;
        // the rest is split between the sides.
        row->addWidget(emptyState, 100);
        row->addStretch(1);
        auto* box = new QVBoxLayout(m_noProjectsBox);
        box->setContentsMargins(24, 0, 24, 0);
        box->addStretch(1);
        box->addLayout(row);
        box->addStretch(1);
        m_content = m_noProjectsBox;
        // Needs m_noProjectsBox to be set already, since it gives the box its first height.
        followWindowHeight();
    } else {
        m_shown = Shown::grid;
        m_content = buildGrid();
    }
    layout()->addWidget(m_content);
    // The new views take their texts now; this tab is not told again.
    announceLanguageChange(m_content);
}

QWidget* ProjectsTab::buildGrid()
{
    const QList<ProjectDateGroup> groups = groupProjectsByDate(*findLocalizations(this), m_snapshot.projects());
    // Read once per build and handed to every card: its Open button opens
    // the launcher whose icon it shows.
    const workspace::ProjectLaunchToolOption defaultTool = m_projects.defaultProjectToolOption();
    const session::AuthSessionService& session = m_window.session();
    MainWindowProjects* projects = &m_projects;
    // The factory captures locals by reference and is valid only while buildGrid() runs; the card
    // callbacks hold copies because they run on later clicks.
    m_grid = new ProjectOverviewGrid(projectGridEntries(groups), [&](const workspace::WorkspaceProject& project) {
        return new LocalProjectOverviewCard(
            project, projectIconUrlForProject(session, project.id(), session.projects()), defaultTool,
            [projects, defaultTool, project] {
                core::spawnDetached(projects->openProjectWithDefaultTool(defaultTool, project));
            },
            [projects, project] { core::spawnDetached(projects->openLocalProjectOverviewDetails(project)); });
    });
    return m_grid;
}

void ProjectsTab::followWindowHeight()
{
    QWidget* top = window();
    // A rebuild may find the tab in another top-level window, so the filter moves along and the
    // former window no longer drives the height.
    if (m_watchedWindow != top) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    if (m_noProjectsBox)
        m_noProjectsBox->setFixedHeight(noProjectsHeight(top->height()));
}

bool ProjectsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize && m_noProjectsBox)
        m_noProjectsBox->setFixedHeight(noProjectsHeight(m_watchedWindow->height()));
    // The resize is only observed; the event still reaches the window.
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane::ui

#include "moc_projects_tab.cpp"
