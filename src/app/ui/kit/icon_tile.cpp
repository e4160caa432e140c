/*
 * Paints a rounded, outlined square and then either a glyph or a text on it. The two factory
 * functions set one or the other, and paintEvent() picks the glyph whenever its name is not empty.
 */
#include "icon_tile.h"

#include "icon_font.h"
#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

IconTile::IconTile(int size, Outline outline)
    : m_size(size)
    , m_outline(outline)
{
    setFixedSize(size, size);
}

IconTile* IconTile::withGlyph(const QString& glyph, int glyphSize, int size, Outline outline)
{
    auto* tile = new IconTile(size, outline);
    tile->m_glyph = glyph;
    tile->m_glyphSize = glyphSize;
    return tile;
}

IconTile* IconTile::withText(const QString& text, int size, Outline outline)
{
    auto* tile = new IconTile(size, outline);
    tile->m_text = text;
    tile->setAccessibleName(text);
    return tile;
}

void IconTile::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = colors.*m_outline.role;
    // The opacity scales the role colour's own alpha: 0.5 on a colour of alpha 0.8 gives 0.4.
    outline.setAlphaF(static_cast<float>(outline.alphaF() * m_outline.opacity));
    painter.setPen(QPen(outline, 1));
    painter.setBrush(colors.primarySoft);
    const qreal radius = 0.22 * m_size;
    // Half a pixel in, so that the 1 pixel pen lies wholly inside the widget instead of being cut
    // off at its edge.
    painter.drawRoundedRect(QRectF(0.5, 0.5, m_size - 1, m_size - 1), radius, radius);
    if (!m_glyph.isEmpty()) {
        const int inset = (m_size - m_glyphSize) / 2;
        painter.drawPixmap(QRect(inset, inset, m_glyphSize, m_glyphSize),
            IconFont::pixmap(m_glyph, colors.primary, m_glyphSize, devicePixelRatioF()));
        return;
    }
    QFont font = this->font();
    // A size of 40 gives 13.6, rounded to 14; setPixelSize() does not take 0, hence the lower
    // limit.
    font.setPixelSize(qMax(1, qRound(0.34 * m_size)));
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(colors.primary);
    painter.drawText(QRectF(0, 0, m_size, m_size), Qt::AlignCenter, m_text);
}

} // namespace corvane::ui

#include "moc_icon_tile.cpp"
