/*
 * Hosts the start-up sequence and turns its outcome into a route change. The sequence talks to a
 * View that holds only a guarded pointer to the screen, so either may end first. Status texts go
 * straight to the launch body, while a departure is queued, replaces the route and then queues the
 * follow-up dialog and notice on the application object, since the screen is gone by then.
 */
#include "startup_screen.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "ui/kit/localized.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/startup/startup_sequence.h"
#include "ui/widgets/local_client_launch_body.h"
#include "ui/widgets/version_check_result_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace corvane::ui {

// The screen as the sequence sees it; it outlives the screen and then does
// nothing.
class StartupScreen::View final : public StartupView {
public:
    explicit View(StartupScreen* screen)
        : m_screen(screen)
    {
    }

    void showStatus(const QString& text) override
    {
        if (m_screen)
            m_screen->setStatusText(text);
    }
    bool isShown() const override { return m_screen && m_screen->isShown(); }
    void leave(StartupDeparture departure) override
    {
        // The timer gets its own guarded pointer and not this View, which may be gone when it
        // fires.
        QPointer<StartupScreen> screen = m_screen;
        if (!screen)
            return;
        // Queued so that the screen isn't replaced inside the sequence's own call. With the screen
        // as context, the timer is dropped if the screen is destroyed first.
        QTimer::singleShot(0, screen, [screen, departure = std::move(departure)] {
            if (screen && screen->isShown())
                screen->leave(departure);
        });
    }

private:
    QPointer<StartupScreen> m_screen;
};

namespace {

// After the next frame, on the root route stack: the version dialog, then
// the notice of a failed earlier update beneath it.
void showAfterLeaving(const StartupDeparture& departure, update::UpdateInstaller* installer)
{
    if (const std::optional<update::AppVersionCheckResult>& result = departure.versionCheckResult) {
        // The result is copied because the departure is only borrowed for this call. The installer
        // is captured as a plain pointer and must outlive the dialog.
        QTimer::singleShot(0, qApp, [result = *result, installer] {
            if (RouteStack* root = RouteStack::root())
                core::spawnDetached(showVersionCheckResultDialog(result, *installer, root));
        });
    }
    if (departure.previousUpdateFailed) {
        QTimer::singleShot(0, qApp, [logPath = departure.previousUpdateLogPath] {
            RouteStack* root = RouteStack::root();
            NoticeArea* notices = NoticeArea::root();
            // The texts are looked up from the root stack, as no screen is at hand; without a root
            // there are none and the notice is skipped.
            const l10n::AppLocalizations* texts = root ? findLocalizations(root) : nullptr;
            if (!notices || !texts)
                return;
            notices->showText(texts->local_update_install_previous_failed(logPath),
                std::chrono::milliseconds(StartupScreen::previousUpdateFailureNoticeMs));
        });
    }
}

} // namespace

StartupScreen::StartupScreen(StartupServices services, QWidget* parent)
    : QWidget(parent)
    , m_installer(services.installer)
    , m_body(new LocalClientLaunchBody)
{
    setObjectName(QStringLiteral("local-startup-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    // The sequence starts once the screen lies on the route stack.
    std::shared_ptr<StartupView> view = std::make_shared<View>(this);
    // The services are moved only here, after the initializer list has taken the installer from
    // them. If the screen is destroyed before the timer fires, the sequence never starts.
    QTimer::singleShot(0, this, [services = std::move(services), view] {
        startStartupSequence(std::make_unique<StartupSequence>(services, view));
    });
}

StartupScreen::~StartupScreen() = default;

// Shown means lying on a route stack under a route name; the widget's visibility plays no part.
bool StartupScreen::isShown() const
{
    const RouteStack* stack = RouteStack::of(this);
    return stack && !stack->routeNameOf(this).isEmpty();
}

void StartupScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        showStatus();
    QWidget::changeEvent(event);
}

void StartupScreen::setStatusText(const QString& text)
{
    m_statusText = text;
    showStatus();
}

void StartupScreen::showStatus()
{
    // The sequence's texts are the same in every language.
    if (m_statusText) {
        m_body->setStatus(*m_statusText);
        return;
    }
    if (const l10n::AppLocalizations* texts = findLocalizations(this))
        m_body->setStatus(texts->local_startup_preparing());
}

// Needs a route stack, which View::leave() ensures by testing isShown() right before the call.
void StartupScreen::leave(const StartupDeparture& departure)
{
    RouteStack* stack = RouteStack::of(this);
    // Taken before the route changes, because the member can't be read once the screen is gone.
    update::UpdateInstaller* installer = &m_installer;
    // The sign-in state is asked for at this moment and not when the departure was made. A failed
    // start skips the question and goes to sign-in, without dialog or notice; a missing callback
    // counts as signed out.
    const bool signedIn = !departure.failed && departure.isSignedIn && departure.isSignedIn();
    // The screen goes with this call; what follows runs on the root stack.
    stack->pushReplacement(signedIn ? AppRoutes::home : AppRoutes::signIn);
    if (!departure.failed)
        showAfterLeaving(departure, installer);
}

} // namespace corvane::ui

#include "moc_startup_screen.cpp"
