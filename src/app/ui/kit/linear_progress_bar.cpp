/*
 * Paints a rounded track filled up to a value or, without a value, with a segment sweeping across
 * it. A looping animation supplies the sweep's position and asks for a repaint at each step.
 * setValue(), showEvent() and hideEvent() start or stop it so that it runs only while the bar is
 * visible and indeterminate.
 */
#include "linear_progress_bar.h"

#include "ui/theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corvane::ui {

namespace {

constexpr int sweepMs = 1500;
// The running segment's share of the track.
constexpr qreal segment = 0.35;

} // namespace

LinearProgressBar::LinearProgressBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_sweep.setStartValue(0.0);
    m_sweep.setEndValue(1.0);
    m_sweep.setDuration(sweepMs);
    m_sweep.setLoopCount(-1);
    connect(&m_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void LinearProgressBar::setValue(std::optional<double> value)
{
    // Out-of-range values are pinned, so 1.2 fills the whole bar; an empty optional passes through
    // and gives the sweep.
    if (value)
        value = std::clamp(*value, 0.0, 1.0);
    m_value = value;
    updateAnimation();
    update();
}

void LinearProgressBar::setColorRole(QColor AppColorPalette::*role)
{
    m_role = role;
    update();
}

QColor LinearProgressBar::color() const
{
    return AppColors::of(this).*m_role;
}

QSize LinearProgressBar::sizeHint() const
{
    return { 200, height };
}

void LinearProgressBar::paintEvent(QPaintEvent*)
{
    const QColor primary = color();
    QColor track = primary;
    track.setAlphaF(0.22f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const qreal radius = box.height() / 2;
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    // The clip rounds the ends of both the track and the fill, which are drawn as plain
    // rectangles.
    painter.setClipPath(clip);
    painter.fillRect(box, track);
    if (m_value) {
        painter.fillRect(QRectF(0, 0, box.width() * *m_value, box.height()), primary);
        return;
    }
    // The segment enters on the left and leaves on the right.
    const qreal t = m_sweep.currentValue().toReal();
    // On a bar 200 wide the left edge runs from -70 at t = 0 through 65 at 0.5 to 200 at 1, so the
    // 70 wide segment is out of sight at both ends and the loop does not jump.
    const qreal left = (t * (1 + segment) - segment) * box.width();
    painter.fillRect(QRectF(left, 0, box.width() * segment, box.height()), primary);
}

void LinearProgressBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateAnimation();
}

void LinearProgressBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_sweep.stop();
}

void LinearProgressBar::updateAnimation()
{
    // A bar made indeterminate while hidden does not start here; showEvent() comes back to it.
    if (isIndeterminate() && isVisible()) {
        if (m_sweep.state() != QAbstractAnimation::Running)
            m_sweep.start();
    } else {
        m_sweep.stop();
    }
}

} // namespace corvane::ui

#include "moc_linear_progress_bar.cpp"
