/*
 * Shows the content of the selected section and rebuilds it when the section, the workspace
 * snapshot or the install queue changes. An outer stack switches between the settings scroll area
 * and the snapshot page; an inner stack on that page switches between spinner, failure panel and
 * content. The pages and scroll areas live as long as the pane, while the views inside them are
 * built anew by each rebuild, with the page storage restoring the scroll area afterwards.
 */
#include "shell_content_pane.h"

#include "page_storage.h"
#include "ui/kit/panel_surface.h"
#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_navigation.h"
#include "ui/main_window_roles/main_window_views.h"
#include "ui/main_window_roles/section_selection.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "workspace_load_failure_panel.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "session/auth_session_service.h"
#include "ui/kit/circular_spinner.h"
#include "ui/kit/linear_progress_bar.h"
#include "ui/kit/localized.h"
#include "workspace/queue/tool_install_queue_service.h"

#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int paneSideMargin = 28;

// The area comes without a parent; the layout it is added to takes it over. With a resizable
// widget and no horizontal bar, the content has to fit the width of the viewport.
QScrollArea* makeScroll(const QString& objectName)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Puts new content into the area. The old content goes after the event in
// progress: the click of one of its buttons may be what rebuilds the pane.
void replaceContent(QScrollArea* scroll, QWidget* content)
{
    // Taking the widget out hands its ownership to this function. Were it left in, setWidget()
    // below would delete it at once, in the middle of its own event.
    if (QWidget* old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    scroll->setWidget(content);
    // Views built outside the tree take their texts now.
    announceLanguageChange(content);
}

// The pane's content with its margins.
QWidget* padded(QWidget* content)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(paneSideMargin, 8, paneSideMargin, 28);
    layout->addWidget(content);
    // The stretch takes the spare height, so short content stays at the top instead of being
    // pulled apart.
    layout->addStretch(1);
    return box;
}

} // namespace

// Members are initialized in the order of the header, not of this list: the snapshot page has to
// be declared before the layout that is created on it. The roles are kept as a copy, since the
// views get them again on each rebuild.
ShellContentPane::ShellContentPane(
    const MainWindowRoles& window, MainWindowViews& views, PageStorage& pageStorage, QWidget* parent)
    : QWidget(parent)
    , m_roles(window)
    , m_window(window.context)
    , m_views(views)
    , m_pageStorage(pageStorage)
    , m_pages(new QStackedLayout(this))
    , m_settingsScroll(makeScroll(settingsScrollKey))
    , m_snapshotPage(new QWidget)
    , m_snapshotBodies(new QStackedLayout(m_snapshotPage))
    , m_progressPage(new QWidget)
    , m_spinner(new CircularSpinner(36, 3.5))
    , m_failurePage(new QWidget)
    , m_contentPage(new QWidget)
    , m_progressBar(new LinearProgressBar)
    , m_progressGap(new QWidget)
    , m_mainScroll(makeScroll(mainScrollKey))
{
    setObjectName(QStringLiteral("local-content-pane"));
    m_pageStorage.bind(m_settingsScroll, settingsScrollKey);
    m_pageStorage.bind(m_mainScroll, mainScrollKey);

    m_progressPage->setObjectName(QStringLiteral("local-workspace-loading"));
    auto* progressLayout = new QVBoxLayout(m_progressPage);
    progressLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    auto* failureLayout = new QVBoxLayout(m_failurePage);
    failureLayout->setContentsMargins(0, 0, 0, 0);
    auto* contentLayout = new QVBoxLayout(m_contentPage);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_progressBar->setObjectName(QStringLiteral("local-workspace-refreshing"));
    m_progressBar->setFixedHeight(2);
    // Bar and gap move the content down 4 px while a visible reload runs.
    m_progressBar->setFixedHeight(2);
    m_progressGap->setFixedHeight(2);
    contentLayout->addWidget(m_progressBar);
    contentLayout->addWidget(m_progressGap);
    contentLayout->addWidget(m_mainScroll, 1);
    m_snapshotBodies->addWidget(m_progressPage);
    m_snapshotBodies->addWidget(m_failurePage);
    m_snapshotBodies->addWidget(m_contentPage);

    m_pages->addWidget(m_snapshotPage);
    m_pages->addWidget(m_settingsScroll);

    connect(&m_window.sections(), &SectionSelection::tabPaneChanged, this, &ShellContentPane::rebuild);
    // The settings content follows the session itself and keeps its state
    // (a running folder change or update check) across session changes.
    auto snapshotChanged = [this] {
        if (!showsSettings())
            rebuildSnapshotPane();
    };
    // A change that arrives while the settings show is skipped without loss: the next rebuild for
    // another section reads the notifier's current state.
    connect(&m_window.workspace(), &WorkspaceSnapshotNotifier::changed, this, snapshotChanged);
    connect(&m_window.installQueue(), &workspace::ToolInstallQueueService::changed, this, snapshotChanged);
    // The first build comes last, when both stacks hold their pages; setCurrentWidget() needs a
    // page that has already been added.
    rebuild();
}

bool ShellContentPane::showsSettings() const
{
    return m_window.sections().section() == DesktopSection::settings;
}

WorkspaceLoadFailurePanel* ShellContentPane::loadFailurePanel() const
{
    return m_failure.data();
}

bool ShellContentPane::showsProgressBar() const
{
    // Asks for the bar's own hidden flag rather than isVisible(), which would be false whenever
    // the pane or a parent is not on screen. The body is the one of the last snapshot rebuild,
    // also while the settings show.
    return m_body == SnapshotPaneState::Body::content && !m_progressBar->isHidden();
}

void ShellContentPane::rebuild()
{
    if (showsSettings()) {
        m_pages->setCurrentWidget(m_settingsScroll);
        rebuildSettings();
    } else {
        m_pages->setCurrentWidget(m_snapshotPage);
        rebuildSnapshotPane();
    }
}

void ShellContentPane::rebuildSettings()
{
    // The view is new on each call, so state it keeps in its widgets ends here. That is why
    // snapshot and queue changes do not lead to this method.
    QWidget* content = m_views.settingsContent(m_roles);
    replaceContent(m_settingsScroll, padded(new PanelSurface(content)));
    m_pageStorage.restore(m_settingsScroll);
}

// Derives the body from the notifier and brings up its page. Each case fills its page before
// making it current. The pages of the other bodies keep what they had, so an old failure panel
// stays in place, hidden with its page, until the next failure replaces it.
void ShellContentPane::rebuildSnapshotPane()
{
    const SnapshotPaneState state = SnapshotPaneState::of(m_window.workspace());
    m_body = state.body;
    switch (state.body) {
    case SnapshotPaneState::Body::progress:
        m_snapshotBodies->setCurrentWidget(m_progressPage);
        break;
    case SnapshotPaneState::Body::loadFailure: {
        // The layout skips hidden widgets, so the old panel takes no room beside the new one while
        // it waits for its deletion. Deleting it directly could destroy the button whose click led
        // here.
        if (m_failure) {
            m_failure->hide();
            m_failure->deleteLater();
        }
        // The callbacks hold pointers to the window's roles and not to this pane or the panel, so
        // the detached tasks do not depend on a panel that a restart may replace.
        MainWindowContext* window = &m_window;
        MainWindowNavigation* navigation = &m_roles.navigation;
        m_failure = new WorkspaceLoadFailurePanel(
            core::describeException(m_window.workspace().loadError()),
            [window] { core::spawnDetached(window->restartWorkspaceSnapshot({})); },
            [navigation] { core::spawnDetached(navigation->logout()); });
        m_failurePage->layout()->addWidget(m_failure);
        announceLanguageChange(m_failure);
        m_snapshotBodies->setCurrentWidget(m_failurePage);
        break;
    }
    case SnapshotPaneState::Body::content:
        m_progressBar->setVisible(state.showsProgressBar);
        m_progressGap->setVisible(state.showsProgressBar);
        // Keeps the view itself, not the padded box around it. The guarded pointer turns null when
        // the view is deleted with its box.
        m_sectionContent = buildSectionContent();
        replaceContent(m_mainScroll, padded(m_sectionContent));
        // Has to follow the replacement, because the scroll range comes from the new content.
        m_pageStorage.restore(m_mainScroll);
        m_snapshotBodies->setCurrentWidget(m_contentPage);
        break;
    }
}

QWidget* ShellContentPane::buildSectionContent()
{
    // Needs a loaded snapshot, which is dereferenced without a check: call this for the content
    // body only.
    const WorkspaceSnapshotNotifier::Snapshot& snapshot = *m_window.workspace().snapshot();
    switch (m_window.sections().section()) {
    case DesktopSection::projects:
        return m_views.projectsTab(m_roles, snapshot);
    case DesktopSection::remoteDevelopment:
        return m_views.remoteDevelopmentSection(m_roles, snapshot);
    case DesktopSection::devSetup:
        return m_views.devSetupTab(m_roles, snapshot);
    case DesktopSection::settings:
        // The settings have a page of their own; the empty widget below still gives the caller
        // something to put into the scroll area.
        break;
    }
    return new QWidget;
}

} // namespace corvane::ui

#include "moc_shell_content_pane.cpp"
