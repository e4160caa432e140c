/*
 * Draws a moving light band over a child widget without the child's help. An endless animation
 * asks the scope to repaint at each new value; the effect set on the scope then takes the rendered
 * pixels, recolours them with a gradient placed by phase() and draws the result.
 */
#include "shimmer_scope.h"

#include "ui/theme/app_colors.h"

#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

// Replaces the colour of whatever the child paints with the gradient,
// keeping the child's shape (source-atop).
class ShimmerScope::Effect final : public QGraphicsEffect {
public:
    Effect(ShimmerScope* scope)
        : QGraphicsEffect(scope)
        , m_scope(scope)
    {
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        // Pixmap sizes are device pixels, the gradient works in logical ones: 400 pixels at a
        // ratio of 2 give a width of 200.
        const qreal width = pixmap.width() / pixmap.devicePixelRatio();
        const qreal v = m_scope->phase();
        // Alignment units: -1 is the left edge, +1 the right edge.
        const auto toX = [width](qreal alignment) { return (alignment + 1) / 2 * width; };
        // The gradient is one width long and its centre lies at v times the width. For a width of
        // 200 it runs from -100 to 100 at v = 0, from 0 to 200 at 0.5 and from 100 to 300 at 1.
        // Pixels beyond its ends take the end colour.
        QLinearGradient gradient(toX(2 * v - 2), 0, toX(2 * v), 0);
        // The scope's own theme, so that the sweep follows a switch.
        const AppColorPalette& colors = AppColors::of(m_scope);
        gradient.setColorAt(0.0, colors.surfaceMuted);
        gradient.setColorAt(0.25, colors.surfaceMuted);
        gradient.setColorAt(0.5, colors.border);
        gradient.setColorAt(0.75, colors.surfaceMuted);
        gradient.setColorAt(1.0, colors.surfaceMuted);
        {
            // The inner block ends this painter before the pixmap it paints on is drawn.
            QPainter mask(&pixmap);
            mask.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            mask.fillRect(QRectF(0, 0, width, pixmap.height() / pixmap.devicePixelRatio()), gradient);
        }
        painter->drawPixmap(offset, pixmap);
    }

private:
    ShimmerScope* m_scope;
};

ShimmerScope::ShimmerScope(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setGraphicsEffect(new Effect(this));
    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    m_controller.setDuration(periodMs);
    m_controller.setLoopCount(-1);
    // update() has several overloads; the empty qOverload picks the one without arguments.
    connect(&m_controller, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_controller.start();
}

qreal ShimmerScope::phase() const
{
    return m_controller.currentValue().toReal();
}

QColor shimmerBaseColor(const QWidget* context)
{
    return AppColors::of(context).surfaceMuted;
}

} // namespace corvane::ui

#include "moc_shimmer_scope.cpp"
