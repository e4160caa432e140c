/*
 * Frames the settings content as a page: a bar with back button and title above a scroll area that
 * holds the content in a centred column. The constructor leaves title and tooltip without text;
 * changeEvent fills them in. The content gets a logout callback that reaches the screen through a
 * weak pointer, and logout ends the session before it resets the routes.
 */
#include "settings_screen.h"

#include "settings_content.h"

#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int contentMaximumWidth = 760;

// Takes the weak pointer by value, so it lives in the coroutine's own frame and not in the lambda
// that made the call. With the screen gone, the task ends without signing out.
QCoro::Task<> logoutFrom(QPointer<SettingsScreen> screen)
{
    if (screen)
        co_await screen->logout();
}

} // namespace

SettingsScreen::SettingsScreen(SettingsContent::Services services, QWidget* parent)
    : QWidget(parent)
    , m_session(services.session)
    , m_title(new ThemedLabel)
    , m_back(new IconButton(QStringLiteral("arrow_back"), 22))
    , m_content(nullptr)
{
    setObjectName(QStringLiteral("local-settings-screen"));
    QPointer<SettingsScreen> self(this);
    m_content = new SettingsContent(services, [self] { return logoutFrom(self); });

    // The field is declared as a QLabel, but the constructor has just made it a ThemedLabel, so
    // the cast holds.
    static_cast<ThemedLabel*>(m_title)->setFontSpec(22, QFont::Bold);
    m_back->setObjectName(QStringLiteral("local-settings-back"));
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (RouteStack* stack = RouteStack::of(this))
            stack->pop();
    });
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 16, 28, 12);
    bar->setSpacing(8);
    bar->addWidget(m_back, 0, Qt::AlignVCenter);
    bar->addWidget(m_title, 1, Qt::AlignVCenter);

    // The content in a centred column that scrolls.
    auto* column = new QWidget;
    column->setMaximumWidth(contentMaximumWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(28, 8, 28, 28);
    columnLayout->addWidget(m_content);
    // Takes the spare height, so short content stays at the top.
    columnLayout->addStretch(1);
    auto* centred = new QWidget;
    auto* centredLayout = new QHBoxLayout(centred);
    centredLayout->setContentsMargins(0, 0, 0, 0);
    // Not aligned: an aligned column would lose the height its rows need
    // for their wrapped lines.
    centredLayout->addStretch(1);
    // The factor of 1000 against 1 on each side gives the column nearly all the width until it
    // reaches its maximum. From there the side stretches share the rest: 1000 px leave (1000 -
    // 760) / 2 = 120 px on each side.
    centredLayout->addWidget(column, 1000);
    centredLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    // Ties the content to the viewport's width, as there is no horizontal scroll bar to reach
    // anything wider.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(centred);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(scroll, 1);
}

QCoro::Task<> SettingsScreen::logout()
{
    // The screen may be deleted while the sign-out is awaited, so no member may be touched
    // afterwards before this pointer is checked.
    QPointer<SettingsScreen> self(this);
    co_await m_session.logout();
    if (!self)
        co_return;
    if (RouteStack* stack = RouteStack::of(this))
        stack->pushAndRemoveAll(AppRoutes::signIn);
}

void SettingsScreen::changeEvent(QEvent* event)
{
    // Without localizations to be found from here, the texts stay as they are until the next such
    // change.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) {
        if (const l10n::AppLocalizations* texts = findLocalizations(this))
            m_title->setText(texts->local_tab_settings());
        if (const l10n::AppLocalizations* texts = findLocalizations(this))
            m_back->setToolTip(texts->corvane_action_back());
    }
    QWidget::changeEvent(event);
}

void SettingsScreen::showEvent(QShowEvent* event)
{
    // Back only when a screen lies below this one.
    const RouteStack* stack = RouteStack::of(this);
    // Decided again at each show: no stack or a count of 1 hides the button, a count of 2 shows
    // it.
    m_back->setVisible(stack && stack->pageCount() > 1);
    QWidget::showEvent(event);
}

void SettingsScreen::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppColors::of(this).background);
}

} // namespace corvane::ui

#include "moc_settings_screen.cpp"
