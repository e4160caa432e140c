#include "corvane_app.h"

#include "app_routes.h"

#include "ui/kit/notice_area.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"
#include "ui/theme/system_appearance.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

CorvaneApp::CorvaneApp(QWidget* parent)
    : CorvaneApp(AppRoutes::builders(), parent)
{
}

CorvaneApp::CorvaneApp(QList<RouteBuilder> routes, QWidget* parent)
    : QWidget(parent)
    , m_navigator(new RouteStack(std::move(routes), this))
    , m_noticeArea(new NoticeArea(m_navigator))
{
    setObjectName(QStringLiteral("corvane-app-root"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    applyTheme();
    m_navigator->makeRoot();
    m_noticeArea->makeRoot();
    m_navigator->push(AppRoutes::startup);
}

CorvaneApp::~CorvaneApp() = default;

void CorvaneApp::applyTheme()
{
    // Each build records the brightness it paints with: views without a
    // place in the tree (AppColors::current) follow it.
    m_brightness = SystemAppearance::brightness();
    AppColors::recordBrightness(m_brightness);
    CorvaneTheme::apply(this, m_brightness);
    update();
}

void CorvaneApp::applyWindowTitle()
{
    if (QWidget* top = window(); top && top != this)
        top->setWindowTitle(QStringLiteral("Corvane App"));
}

bool CorvaneApp::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ApplicationPaletteChange:
    case QEvent::ThemeChange:
        if (SystemAppearance::brightness() != m_brightness)
            applyTheme();
        break;
    case QEvent::ParentChange:
        applyWindowTitle();
        break;
    default:
        break;
    }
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
