/*
 * Draws a glyph as text, looking up the glyph and the colour anew on each paint. The setters store
 * a value and ask for a repaint.
 */
#include "icon_view.h"

#include "icon_font.h"

#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

IconView::IconView(const QString& name, int size, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void IconView::setName(const QString& name)
{
    m_name = name;
    update();
}

void IconView::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void IconView::setColorRole(QColor AppColorPalette::*role)
{
    m_role = role;
    // A fixed colour wins over a role in paintEvent(), so it has to be cleared for the role to
    // show.
    m_color = QColor();
    update();
}

void IconView::setIconSize(int size)
{
    m_size = size;
    setFixedSize(size, size);
    update();
}

bool IconView::hasGlyph() const
{
    return !IconFont::glyph(m_name).isEmpty();
}

QSize IconView::sizeHint() const
{
    return { m_size, m_size };
}

void IconView::paintEvent(QPaintEvent*)
{
    const QString text = IconFont::glyph(m_name);
    if (text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(IconFont::font(m_size));
    const AppColorPalette& colors = AppColors::of(this);
    // A valid fixed colour comes first, then the role, then the primary text colour; setColor()
    // with an invalid colour thus brings the role back.
    painter.setPen(m_color.isValid() ? m_color : m_role ? colors.*m_role : colors.textPrimary);
    painter.drawText(rect(), Qt::AlignCenter, text);
}

} // namespace corvane::ui

#include "moc_icon_view.cpp"
