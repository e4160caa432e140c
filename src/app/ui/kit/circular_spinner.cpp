#include "circular_spinner.h"

#include "ui/theme/app_colors.h"

#include <QPainter>
#include <QtMath>

namespace corvane::ui {

namespace {

// One turn of the cycle: the arc's head runs ahead, then its tail catches up.
constexpr int cycleMs = 1333;

} // namespace

CircularSpinner::CircularSpinner(int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_strokeWidth(strokeWidth)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(cycleMs);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void CircularSpinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize CircularSpinner::sizeHint() const
{
    return { m_diameter, m_diameter };
}

void CircularSpinner::paintEvent(QPaintEvent*)
{
    const qreal t = m_animation.currentValue().toReal();
    // The sweep grows from 10 to 270 degrees in the first half of the cycle
    // and shrinks back in the second; the whole arc keeps turning.
    const qreal grow = t < 0.5 ? t * 2 : (1 - t) * 2;
    const qreal eased = (1 - qCos(grow * M_PI)) / 2;
    const qreal sweep = 10 + 260 * eased;
    const qreal rotation = t * 360 * 1.5 + (t < 0.5 ? 0 : (260 * (1 - eased)));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color.isValid() ? m_color : AppColors::of(this).primary, m_strokeWidth);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    const qreal inset = m_strokeWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.drawArc(box, qRound(-(rotation)*16), qRound(-sweep * 16));
}

void CircularSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation.start();
}

void CircularSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation.stop();
}

} // namespace corvane::ui

#include "moc_circular_spinner.cpp"
