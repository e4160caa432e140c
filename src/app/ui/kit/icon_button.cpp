/*
 * Paints a glyph centred on a fixed square and lays a faint disc behind it while the pointer is
 * over it or it has the keyboard focus. The colour role is a pointer to a palette member, looked
 * up at each paint, so no colour is stored.
 */
#include "icon_button.h"

#include "icon_font.h"

#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

IconButton::IconButton(const QString& glyph, int glyphSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_glyphSize(glyphSize)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void IconButton::setColorRole(ColorRole role)
{
    m_role = role;
    update();
}

QSize IconButton::sizeHint() const
{
    // Leaves 8 pixels around the glyph on each side: a glyph of 20 makes a 36 x 36 button.
    return { m_glyphSize + 16, m_glyphSize + 16 };
}

void IconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered || hasFocus()) {
        QColor overlay = colors.textPrimary;
        overlay.setAlphaF(0.08F);
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        painter.drawEllipse(rect());
    }
    const QRect glyph((width() - m_glyphSize) / 2, (height() - m_glyphSize) / 2, m_glyphSize, m_glyphSize);
    painter.drawPixmap(glyph, IconFont::pixmap(m_glyph, colors.*m_role, m_glyphSize, devicePixelRatioF()));
}

} // namespace corvane::ui

#include "moc_icon_button.cpp"
