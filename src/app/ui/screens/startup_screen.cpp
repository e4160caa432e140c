#include "startup_screen.h"

#include "core/async.h"
#include "core/qb_logger.h"
#include "core/service_registry.h"
#include "core/stack_trace.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/app_routes.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/widgets/local_client_launch_body.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::ui {

StartupScreen::StartupScreen(QWidget* parent)
    : QWidget(parent)
    , m_body(new LocalClientLaunchBody)
{
    setObjectName(QStringLiteral("local-startup-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    // The sequence starts after the first frame.
    QTimer::singleShot(0, this, [this] { core::spawnDetached(bootstrap(this)); });
}

void StartupScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void StartupScreen::retranslate()
{
    if (const l10n::AppLocalizations* texts = findLocalizations(this))
        m_body->setStatus(texts->local_startup_preparing());
}

QCoro::Task<> StartupScreen::bootstrap(QPointer<StartupScreen> screen)
{
    auto& session = core::di().get<session::AuthSessionService>();
    try {
        if (!session.isSignedIn())
            co_await session.restoreSession();
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[Startup] Session restore failed"), std::current_exception(), core::currentStackTrace());
    }
    if (!screen)
        co_return;
    // Leave after the next frame, when still shown.
    QTimer::singleShot(0, screen, [screen] {
        if (screen)
            screen->leave();
    });
}

void StartupScreen::leave()
{
    RouteStack* stack = RouteStack::of(this);
    if (!stack || stack->routeNameOf(this).isEmpty())
        return;
    const bool signedIn = core::di().get<session::AuthSessionService>().isSignedIn();
    stack->pushReplacement(signedIn ? AppRoutes::home : AppRoutes::signIn);
}

} // namespace corvane::ui
