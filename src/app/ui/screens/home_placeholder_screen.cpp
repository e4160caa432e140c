/*
 * Shows the signed-in user and sends the window back to sign-in once the session ends. The
 * session's change signal drives rebuild(), which refills the labels and then runs the signed-out
 * check. The logout button runs a detached coroutine that ends in the same check. The route change
 * waits for the next turn of the event loop and tests its conditions again there.
 */
#include "home_placeholder_screen.h"

#include "core/async.h"
#include "core/service_registry.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/app_routes.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"
#include "ui/widgets/corvane_brand_lockup.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::ui {

HomePlaceholderScreen::HomePlaceholderScreen(QWidget* parent)
    : QWidget(parent)
    , m_session(core::di().get<session::AuthSessionService>())
    , m_name(new QLabel)
    , m_email(new QLabel)
    , m_logout(new QPushButton)
{
    setObjectName(QStringLiteral("local-home-placeholder"));
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(20);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    m_name->setAlignment(Qt::AlignHCenter);
    m_email->setAlignment(Qt::AlignHCenter);
    setButtonVariant(m_logout, ButtonVariant::outlined);
    setAutomationId(m_logout, QStringLiteral("local-home-logout"));
    connect(m_logout, &QPushButton::clicked, this, [this] { core::spawnDetached(logout(this)); });

    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new CorvaneBrandLockup(CorvaneBrandLockup::defaultSize, true), 0, Qt::AlignHCenter);
    column->addSpacing(28);
    column->addWidget(m_name);
    column->addSpacing(4);
    column->addWidget(m_email);
    column->addSpacing(24);
    column->addWidget(m_logout, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(&m_session, &session::AuthSessionService::changed, this, &HomePlaceholderScreen::rebuild);
    // The signal reports later changes only, so the state the session already holds is read here.
    rebuild();
}

QString HomePlaceholderScreen::shownUser() const
{
    return m_name->text();
}

void HomePlaceholderScreen::changeEvent(QEvent* event)
{
    // The constructor sets neither the button text nor the email colour; both come from lookups
    // through this widget and are made when it gets a parent.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        m_email->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(AppColors::of(this).textSecondary)));
    QWidget::changeEvent(event);
}

void HomePlaceholderScreen::retranslate()
{
    if (const l10n::AppLocalizations* texts = findLocalizations(this))
        m_logout->setText(texts->corvane_action_logout());
}

void HomePlaceholderScreen::rebuild()
{
    // Without a user the labels keep their last texts until the screen is replaced.
    if (const std::optional<session::AuthenticatedUser>& user = m_session.user()) {
        m_name->setText(user->name);
        m_email->setText(user->email);
    }
    leaveWhenSignedOut();
}

void HomePlaceholderScreen::leaveWhenSignedOut()
{
    // An uninitialized session doesn't count as signed out, so the screen stays while that is
    // undecided.
    if (!m_session.isInitialized() || m_session.isSignedIn())
        return;
    QPointer<HomePlaceholderScreen> self(this);
    // Deferred because rebuild() also runs from the constructor, before the screen can lie on a
    // route stack. The session may have a user again by then, and two calls can queue two timers,
    // so sign-in and route are checked when the timer fires.
    QTimer::singleShot(0, this, [self] {
        if (!self || self->m_session.isSignedIn())
            return;
        if (RouteStack* stack = RouteStack::of(self); stack && stack->routeNameOf(self) == AppRoutes::home)
            stack->pushReplacement(AppRoutes::signIn);
    });
}

// Static, with a guarded pointer, because the screen may be destroyed while the logout is awaited;
// the session is therefore taken from the registry and not from the member.
QCoro::Task<> HomePlaceholderScreen::logout(QPointer<HomePlaceholderScreen> screen)
{
    auto& session = core::di().get<session::AuthSessionService>();
    co_await session.logout();
    if (screen)
        screen->leaveWhenSignedOut();
}

} // namespace corvane::ui
