/*
 * Paints a project's square tile, scaling the corner, glyph and lettering with the size given at
 * construction. Colours are read from the theme at each paint.
 */
#include "project_icon_placeholder.h"

#include "ui/kit/icon_font.h"
#include "ui/theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane::ui {

ProjectIconPlaceholder::ProjectIconPlaceholder(const QString& initials, int size, QWidget* parent)
    : QWidget(parent)
    , m_initials(initials)
    , m_size(size)
{
    setFixedSize(size, size);
    setAccessibleName(initials);
}

void ProjectIconPlaceholder::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = 0.22 * m_size;
    // Inset by half the pen's width, so the 1-pixel outline is not cut off at the widget's edge.
    const QRectF box = QRectF(0, 0, m_size, m_size).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor outline = colors.primary;
    // The transparency is set on a copy, which leaves the theme's primary colour as it was.
    outline.setAlphaF(0.18F);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(colors.primarySoft);
    painter.drawRoundedRect(box, radius, radius);
    if (m_initials.isEmpty()) {
        // At size 40 the glyph is 20 pixels wide and starts at 10.
        const int glyph = qRound(0.5 * m_size);
        painter.drawPixmap(QRect((m_size - glyph) / 2, (m_size - glyph) / 2, glyph, glyph),
            IconFont::pixmap(QStringLiteral("folder"), colors.primary, glyph, devicePixelRatioF()));
        return;
    }
    QFont font = this->font();
    // At size 40 this gives 13.6, rounded to 14. At size 1 it would round to 0, which is no valid
    // pixel size, hence the minimum of 1.
    font.setPixelSize(qMax(1, qRound(0.34 * m_size)));
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(colors.primary);
    painter.drawText(QRectF(0, 0, m_size, m_size), Qt::AlignCenter, m_initials);
}

} // namespace corvane::ui
