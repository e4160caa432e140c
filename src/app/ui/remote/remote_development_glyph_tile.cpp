#include "remote_development_glyph_tile.h"

#include "ui/kit/icon_font.h"
#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

RemoteDevelopmentGlyphTile::RemoteDevelopmentGlyphTile(
    const QString& glyph, ColorRole tint, int size, int glyphSize, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_tint(tint)
    , m_glyphSize(glyphSize)
{
    setFixedSize(size, size);
}

void RemoteDevelopmentGlyphTile::paintEvent(QPaintEvent*)
{
    const QColor tint = AppColors::of(this).*m_tint;
    QColor fill = tint;
    fill.setAlphaF(0.12F);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = 0.28 * width();
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const QRect glyph((width() - m_glyphSize) / 2, (height() - m_glyphSize) / 2, m_glyphSize, m_glyphSize);
    painter.drawPixmap(glyph, IconFont::pixmap(m_glyph, tint, m_glyphSize, devicePixelRatioF()));
}

} // namespace corvane::ui
