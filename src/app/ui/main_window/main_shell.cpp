/*
 * Builds the signed-in window's frame and keeps its sidebar and header in step with the rest of
 * the app. The constructor creates the three parts, lays them out and connects the signals: a
 * section change updates both sidebar and header, a queue change only the header, a session change
 * only the sidebar's organization. User actions go the other way, as detached coroutines on the
 * navigation and web-page roles. Title and install state are pulled afresh by refreshHeader, so
 * callers need not say what changed.
 */
#include "main_shell.h"

#include "app_sidebar.h"
#include "shell_content_pane.h"
#include "shell_page_header.h"
#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_navigation.h"
#include "ui/main_window_roles/main_window_web_pages.h"
#include "ui/main_window_roles/section_selection.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/kit/localized.h"
#include "ui/theme/app_colors.h"
#include "workspace/queue/tool_install_queue_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace corvane::ui {

MainShell::MainShell(const MainWindowRoles& window, MainWindowViews& views, PageStorage& pageStorage, QWidget* parent)
    : QWidget(parent)
    , m_window(window.context)
    , m_navigation(window.navigation)
    , m_pageStorage(pageStorage)
    , m_sidebar(nullptr)
    , m_header(nullptr)
    , m_content(nullptr)
{
    setObjectName(QStringLiteral("local-main-shell"));
    // Without a focus policy the shell could not take the focus that showEvent gives it.
    setFocusPolicy(Qt::StrongFocus);
    // The callbacks capture these pointers by value, so none of them refers to the constructor's
    // window parameter after it returns.
    MainWindowNavigation* navigation = &window.navigation;
    MainWindowWebPages* webPages = &window.webPages;
    AppSidebar::Actions actions;
    actions.onSelectSection
        = [navigation](DesktopSection section) { core::spawnDetached(navigation->selectDesktopSection(section)); };
    actions.onOrganizationTap = [navigation] { core::spawnDetached(navigation->showOrganizationSwitcher()); };
    actions.onSearch = [this] { openSearch(); };
    // This is only a first guess from the width at construction; resizeEvent corrects it. A width
    // of 879 is compact, 880 is not.
    m_sidebar = new AppSidebar(m_window.session(), m_window.sections().section(), isCompactWidth(width()), actions);
    m_header = new ShellPageHeader([webPages] { core::spawnDetached(webPages->openHelp()); },
        [navigation] { core::spawnDetached(navigation->openInstallQueueDialog()); });
    m_content = new ShellContentPane(window, views, m_pageStorage);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_header);
    right->addWidget(m_content, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    layout->addLayout(right, 1);

    // Command+K and Control+K, each without another modifier; a held key
    // repeats.
    for (const QKeySequence& keys : { QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::META | Qt::Key_K) }) {
        auto* shortcut = new QShortcut(keys, this);
        // The shortcut fires only while the shell or a widget inside it has the focus, so keys
        // typed in another window do not open the search.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, &MainShell::openSearch);
    }

    connect(&m_window.session(), &session::AuthSessionService::changed, m_sidebar, &AppSidebar::rebuildOrganization);
    connect(&m_window.sections(), &SectionSelection::sectionChanged, this, [this] {
        m_sidebar->setSelectedSection(m_window.sections().section());
        refreshHeader();
    });
    connect(&m_window.installQueue(), &workspace::ToolInstallQueueService::changed, this, &MainShell::refreshHeader);
    // None of the signals above has fired yet, so the header gets its first state here.
    refreshHeader();
}

void MainShell::openSearch()
{
    // The search gets the snapshot as it is at this moment.
    core::spawnDetached(m_navigation.openSearch(m_window.workspace().snapshot()));
}

void MainShell::refreshHeader()
{
    workspace::ToolInstallQueueService& queue = m_window.installQueue();
    m_header->setInstallState(queue.activeCount(), queue.hasFailedTasks());
    // When no localizations are found the title stays as it was; the ParentChange case in
    // changeEvent tries again.
    if (const l10n::AppLocalizations* texts = findLocalizations(this))
        m_header->setTitle(desktopSectionTitle(*texts, m_window.sections().section()));
}

void MainShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_sidebar->setCompact(isCompactWidth(event->size().width()));
}

void MainShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Taking the focus on every show makes the search keys work before the user has clicked
    // anything.
    setFocus(Qt::OtherFocusReason);
}

void MainShell::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        refreshHeader();
    QWidget::changeEvent(event);
}

void MainShell::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppColors::of(this).background);
}

} // namespace corvane::ui

#include "moc_main_shell.cpp"
