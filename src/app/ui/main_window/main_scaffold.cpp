/*
 * Switches the window between its loading body, the tool check and the shell, as pages of one
 * stacked layout. The gate inside the state decides; each changed() signal leads to rebuild(),
 * which reads the gate's view and brings up the matching page. The tool check and the shell are
 * built when first needed, and the tool check is thrown away once the gate moves on, while the
 * shell is kept. Scroll offsets live in the page storage, outside the views, and so survive a view
 * being rebuilt.
 */
#include "main_scaffold.h"

#include "main_scaffold_gate.h"
#include "main_scaffold_state.h"
#include "main_shell.h"

#include "l10n/app_localizations.h"
#include "ui/kit/localized.h"
#include "ui/main_window_roles/main_window_appearance.h"
#include "ui/theme/app_colors.h"
#include "ui/widgets/local_client_launch_body.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>

namespace corvane::ui {

MainScaffold::MainScaffold(Setup setup, QWidget* parent)
    : QWidget(parent)
    , m_pages(new QStackedLayout(this))
    , m_loadingBody(new LocalClientLaunchBody)
{
    setObjectName(QStringLiteral("local-main-scaffold"));
    m_state = std::make_unique<MainScaffoldState>(this, std::move(setup));
    m_pages->addWidget(m_loadingBody);
    connect(&m_state->gate(), &MainScaffoldGate::changed, this, &MainScaffold::rebuild);
    // The gate signals only later changes, so the first page has to be selected here.
    rebuild();
}

MainScaffold::~MainScaffold()
{
    // A newer window may have recorded itself since, and its entry must stay.
    if (lastBuiltMainWindow() == this)
        setLastBuiltMainWindow(nullptr);
    // The views go before the state they read.
    delete m_shell.data();
    delete m_toolCheck.data();
    m_state.reset();
}

MainShell* MainScaffold::shell() const
{
    return m_shell.data();
}

MainScaffold::Shown MainScaffold::shown() const
{
    QWidget* current = m_pages->currentWidget();
    // The null test matters: with no current page and no shell, both pointers would be null and
    // compare equal.
    if (current && current == m_shell.data())
        return Shown::shell;
    if (current && current == m_toolCheck.data())
        return Shown::toolCheck;
    return Shown::loadingBody;
}

void MainScaffold::rebuild()
{
    // Each build records this window and its theme's brightness.
    setLastBuiltMainWindow(this);
    AppColors::recordBrightness(AppColors::brightnessOf(this));

    const MainScaffoldGate::View view = m_state->gate().view();
    if (view != MainScaffoldGate::View::toolCheck && m_toolCheck) {
        // Removing a widget from the layout neither hides nor deletes it, so both follow. Deletion
        // waits for the event loop because this rebuild may have been set off by code still
        // running inside the view.
        m_pages->removeWidget(m_toolCheck);
        m_toolCheck->hide();
        m_toolCheck->deleteLater();
        // A check asked for again before the event loop deletes it gets a
        // view of its own.
        m_toolCheck = nullptr;
    }
    switch (view) {
    case MainScaffoldGate::View::loading:
        m_pages->setCurrentWidget(m_loadingBody);
        break;
    case MainScaffoldGate::View::leavingForSignIn:
        m_pages->setCurrentWidget(m_loadingBody);
        leaveForSignInAfterFrame();
        break;
    case MainScaffoldGate::View::toolCheck:
        showToolCheck();
        break;
    case MainScaffoldGate::View::shell:
        showShell();
        break;
    }
}

void MainScaffold::showToolCheck()
{
    if (!m_toolCheck) {
        m_toolCheck = m_state->views().toolCheckView(m_state->roles());
        m_toolCheck->setObjectName(QStringLiteral("workspace_tool_check"));
        m_pages->addWidget(m_toolCheck);
        announceLanguageChange(m_toolCheck);
        // A view built again comes back at the offset the user left.
        auto* scroll = qobject_cast<QScrollArea*>(m_toolCheck.data());
        // The view may be the scroll area itself or hold it somewhere below under the agreed
        // object name; without either, no offset is kept.
        if (!scroll)
            scroll = m_toolCheck->findChild<QScrollArea*>(toolCheckScrollKey);
        if (scroll) {
            m_pageStorage.bind(scroll, toolCheckScrollKey);
            m_pageStorage.restore(scroll);
        }
    }
    m_pages->setCurrentWidget(m_toolCheck);
}

void MainScaffold::showShell()
{
    // The shell is built once and stays in the layout when the gate leaves it, so a later return
    // shows the same instance.
    if (!m_shell) {
        m_shell = new MainShell(m_state->roles(), m_state->views(), m_pageStorage);
        m_pages->addWidget(m_shell);
        announceLanguageChange(m_shell);
    }
    m_pages->setCurrentWidget(m_shell);
}

void MainScaffold::leaveForSignInAfterFrame()
{
    // Rebuilds can come several times before the timer fires, and the flag folds them into one
    // replacement. The replacement cannot happen at once, as the first rebuild runs inside the
    // constructor.
    if (m_leaveScheduled)
        return;
    m_leaveScheduled = true;
    QPointer<MainScaffold> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_leaveScheduled = false;
        // The session may have changed while the timer was pending, so the gate is asked again
        // before the window is given up.
        if (self->m_state->gate().view() == MainScaffoldGate::View::leavingForSignIn)
            self->m_state->replaceWithSignIn();
    });
}

void MainScaffold::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        // Now in the tree: every view takes its texts.
        announceLanguageChange(this);
        rebuild();
    } else if (event->type() == QEvent::LanguageChange) {
        if (const l10n::AppLocalizations* texts = findLocalizations(this))
            m_loadingBody->setStatus(texts->local_startup_preparing());
    } else if (event->type() == QEvent::PaletteChange) {
        rebuild();
    }
    QWidget::changeEvent(event);
}

void MainScaffold::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppColors::of(this).background);
}

} // namespace corvane::ui

#include "moc_main_scaffold.cpp"
