/*
 * Paints a rounded tile with a centred business glyph, with its proportions taken from the size
 * given at construction and its colours read from the theme at each paint.
 */
#include "organization_logo_fallback.h"

#include "ui/kit/icon_font.h"
#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

OrganizationLogoFallback::OrganizationLogoFallback(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setObjectName(QStringLiteral("organization-logo-fallback"));
    setFixedSize(size, size);
}

void OrganizationLogoFallback::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = 0.22 * m_size;
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(colors.primarySoft);
    // The half-pixel inset keeps the 1-pixel outline inside the widget: at size 40 the rectangle
    // runs from 0.5 to 39.5.
    painter.drawRoundedRect(QRectF(0.5, 0.5, m_size - 1, m_size - 1), radius, radius);
    const int glyph = qRound(0.52 * m_size);
    painter.drawPixmap(QRect((m_size - glyph) / 2, (m_size - glyph) / 2, glyph, glyph),
        IconFont::pixmap(QStringLiteral("business"), colors.primary, glyph, devicePixelRatioF()));
}

} // namespace corvane::ui
