#include "auth_screen.h"

#include "auth_error_banner.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/circular_spinner.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"
#include "ui/widgets/corvane_brand_lockup.h"
#include "ui/widgets/local_client_shell_background.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

QCoro::Task<> runSignIn(session::AuthSessionService* session)
{
    // The answer is not needed: the session's notifications tell the screen
    // everything.
    co_await session->startSignIn();
}

} // namespace

AuthScreen::AuthScreen(session::AuthSessionService& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_pages(new QStackedLayout(this))
    , m_signInPage(nullptr)
    , m_signedInPage(nullptr)
    , m_title(wrappedTextLabel(26, QFont::Bold, Qt::AlignHCenter))
    , m_subtitle(wrappedTextLabel(15, QFont::Normal, Qt::AlignHCenter))
    , m_banner(new AuthErrorBanner)
    , m_signIn(new QPushButton)
    , m_signInLabel(new QLabel)
    , m_signInIcon(new IconView(QStringLiteral("login"), 20))
    , m_signInSpinner(new CircularSpinner(18, 2))
{
    setObjectName(QStringLiteral("local-auth-screen"));
    m_title->setObjectName(QStringLiteral("local-auth-title"));
    m_subtitle->setObjectName(QStringLiteral("local-auth-subtitle"));

    // The sign-in button: icon and label side by side, as wide as the column.
    setButtonVariant(m_signIn, ButtonVariant::filled);
    m_signIn->setMinimumHeight(48);
    m_signIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_signInLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_signInIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont labelFont = m_signInLabel->font();
    labelFont.setPixelSize(15);
    labelFont.setWeight(QFont::DemiBold);
    m_signInLabel->setFont(labelFont);
    auto* buttonRow = new QHBoxLayout(m_signIn);
    buttonRow->setContentsMargins(20, 0, 20, 0);
    buttonRow->setSpacing(10);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_signInIcon, 0, Qt::AlignVCenter);
    buttonRow->addWidget(m_signInSpinner, 0, Qt::AlignVCenter);
    buttonRow->addWidget(m_signInLabel, 0, Qt::AlignVCenter);
    buttonRow->addStretch(1);
    setAutomationId(m_signIn, QString::fromLatin1(signInButtonId));
    connect(m_signIn, &QPushButton::clicked, this, &AuthScreen::startSignIn);

    // Signed out: a centred column 400 px wide (the window is never
    // narrower than 720) that scrolls when the window is low.
    auto* column = new QWidget;
    column->setFixedWidth(400);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(24, 32, 24, 32);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(new CorvaneBrandLockup(CorvaneBrandLockup::defaultSize, true), 0, Qt::AlignHCenter);
    columnLayout->addSpacing(32);
    columnLayout->addWidget(m_title);
    columnLayout->addSpacing(10);
    columnLayout->addWidget(m_subtitle);
    columnLayout->addSpacing(28);
    columnLayout->addWidget(m_banner);
    columnLayout->addSpacing(16);
    columnLayout->addWidget(m_signIn);

    auto* centred = new QWidget;
    auto* centredLayout = new QVBoxLayout(centred);
    // Aligned, the column takes the height its width needs.
    centredLayout->addWidget(column, 0, Qt::AlignCenter);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(centred);
    m_signInPage = new LocalClientShellBackground(scroll);

    // Signed in: a spinner and nothing else, on the same background.
    auto* spinnerLayout = new QVBoxLayout;
    spinnerLayout->addStretch(1);
    spinnerLayout->addWidget(new CircularSpinner(36, 3.5), 0, Qt::AlignHCenter);
    spinnerLayout->addStretch(1);
    auto* spinnerBox = new QWidget;
    spinnerBox->setLayout(spinnerLayout);
    m_signedInPage = new LocalClientShellBackground(spinnerBox);
    m_signedInPage->setObjectName(QStringLiteral("local-auth-signed-in"));

    m_pages->addWidget(m_signInPage);
    m_pages->addWidget(m_signedInPage);

    connect(&m_session, &session::AuthSessionService::changed, this, &AuthScreen::rebuild);
    rebuild();
}

bool AuthScreen::showsSignedInPage() const
{
    return m_pages->currentWidget() == m_signedInPage;
}

void AuthScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        retranslate();
        // The route stack tells when a route above this one comes or goes.
        if (RouteStack* stack = RouteStack::of(this))
            connect(stack, &RouteStack::routesChanged, this, &AuthScreen::rebuild, Qt::UniqueConnection);
        rebuild();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange) {
        m_title->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(localClientShellHeadingColor(this))));
        m_subtitle->setStyleSheet(
            QStringLiteral("color: %1;").arg(CorvaneTheme::css(localClientShellMutedColor(this))));
        applyButtonColors();
    }
    QWidget::changeEvent(event);
}

void AuthScreen::retranslate()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    m_title->setText(texts->intro_title());
    m_subtitle->setText(texts->local_auth_subtitle());
    m_signInLabel->setText(texts->local_auth_sign_in_cta());
    // The label is drawn by a child: the button takes its text as the name a
    // screen reader announces.
    m_signIn->setAccessibleName(texts->local_auth_sign_in_cta());
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(localClientShellHeadingColor(this))));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(localClientShellMutedColor(this))));
}

void AuthScreen::rebuild()
{
    if (m_session.isSignedIn()) {
        m_pages->setCurrentWidget(m_signedInPage);
        forwardWhenCurrent();
        return;
    }
    m_pages->setCurrentWidget(m_signInPage);
    const std::optional<QString>& error = m_session.errorMessage();
    m_banner->setVisible(error.has_value());
    m_banner->setMessage(error.value_or(QString()));
    const bool loading = m_session.isLoading();
    m_signIn->setEnabled(!loading);
    m_signInIcon->setVisible(!loading);
    m_signInSpinner->setVisible(loading);
    applyButtonColors();
}

void AuthScreen::applyButtonColors()
{
    // Label, icon and spinner follow the button's fill: white on the primary
    // colour, the main text colour on the muted fill while signing in.
    const QColor content = CorvaneTheme::filledButtonContent(AppColors::of(this), m_signIn->isEnabled());
    m_signInLabel->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(content)));
    m_signInIcon->setColor(content);
    m_signInSpinner->setColor(content);
}

void AuthScreen::forwardWhenCurrent()
{
    // After this frame: on to the main window when this screen is still
    // there and no other route lies above it; else the next rebuild checks
    // again.
    if (m_forwardScheduled)
        return;
    m_forwardScheduled = true;
    QPointer<AuthScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_forwardScheduled = false;
        RouteStack* stack = RouteStack::of(self);
        if (stack && stack->isCurrent(self) && self->m_session.isSignedIn())
            stack->pushReplacement(AppRoutes::home);
    });
}

void AuthScreen::startSignIn()
{
    if (m_session.isLoading())
        return;
    core::spawnDetached(runSignIn(&m_session));
}

} // namespace corvane::ui

#include "moc_auth_screen.cpp"
