#include "remote_development_busy_indicator.h"

#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

namespace {

constexpr int turnMs = 1600;
constexpr qreal stroke = 3.5;

} // namespace

RemoteDevelopmentBusyIndicator::RemoteDevelopmentBusyIndicator(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setObjectName(QStringLiteral("local-remote-dev-busy"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(turnMs);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize RemoteDevelopmentBusyIndicator::sizeHint() const
{
    return { m_diameter, m_diameter };
}

void RemoteDevelopmentBusyIndicator::paintEvent(QPaintEvent*)
{
    const qreal t = m_animation.currentValue().toReal();
    QColor outerColor = AppColors::of(this).primary;
    QColor innerColor = outerColor;
    innerColor.setAlphaF(0.55F);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(outerColor, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = stroke / 2;
    const QRectF outer = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Angles in 1/16 degree, counter-clockwise from three o'clock.
    painter.drawArc(outer, qRound(-t * 360 * 16), 100 * 16);
    pen.setColor(innerColor);
    painter.setPen(pen);
    const qreal gap = m_diameter * 0.22;
    painter.drawArc(outer.adjusted(gap, gap, -gap, -gap), qRound((t * 720 + 180) * 16), 100 * 16);
}

void RemoteDevelopmentBusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation.start();
}

void RemoteDevelopmentBusyIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation.stop();
}

} // namespace corvane::ui
