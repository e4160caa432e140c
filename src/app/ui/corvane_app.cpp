#include "corvane_app.h"

#include "ui/main_window_roles/app_routes.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/kit/localized.h"

#include "ui/kit/notice_area.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"
#include "ui/theme/system_appearance.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace corvane::ui {

CorvaneApp::CorvaneApp(QList<RouteBuilder> routes, QWidget* parent)
    : QWidget(parent)
    , m_navigator(new RouteStack(std::move(routes), this))
    , m_noticeArea(new NoticeArea(m_navigator))
{
    setObjectName(QStringLiteral("corvane-app-root"));
    // The message tables of the screens: the language the system prefers
    // among the seven, German when none matches. A change of the system's
    // languages reaches every view as QEvent::LanguageChange.
    m_localization = new l10n::LocalizationScope(this);
    connect(m_localization, &l10n::LocalizationScope::localizationsChanged, this, [this] {
        applyWindowTitle();
        announceLanguageChange(this);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    applyTheme();
    // The application hears of a new desktop palette even when this view
    // sits inside the host's window.
    qApp->installEventFilter(this);
    m_navigator->makeRoot();
    m_noticeArea->makeRoot();
    m_navigator->push(AppRoutes::startup);
}

CorvaneApp::~CorvaneApp() = default;

void CorvaneApp::applyTheme()
{
    // A change of appearance cross-fades: the old look lies on top and fades
    // out over the new one.
    if (isVisible())
        fadeOutSnapshot();
    // Each build records the brightness it paints with: views without a
    // place in the tree (AppColors::current) follow it.
    m_brightness = SystemAppearance::brightness();
    AppColors::recordBrightness(m_brightness);
    CorvaneTheme::apply(this, m_brightness);
    update();
}

void CorvaneApp::fadeOutSnapshot()
{
    auto* snapshot = new QLabel(this);
    snapshot->setPixmap(grab());
    snapshot->setGeometry(rect());
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* effect = new QGraphicsOpacityEffect(snapshot);
    snapshot->setGraphicsEffect(effect);
    snapshot->show();
    snapshot->raise();
    auto* fade = new QPropertyAnimation(effect, "opacity", snapshot);
    fade->setDuration(themeChangeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, snapshot, &QObject::deleteLater);
    fade->start();
}

void CorvaneApp::applyWindowTitle()
{
    if (QWidget* top = window(); top && top != this)
        top->setWindowTitle(l10n::AppLocalizations::of(this).local_app_window_title());
}

bool CorvaneApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)
        && SystemAppearance::brightness() != m_brightness)
        applyTheme();
    return QWidget::eventFilter(watched, event);
}

bool CorvaneApp::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        applyWindowTitle();
    return QWidget::event(event);
}

void CorvaneApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyWindowTitle();
}

void CorvaneApp::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppColors::of(this).background);
}

} // namespace corvane::ui

#include "moc_corvane_app.cpp"
