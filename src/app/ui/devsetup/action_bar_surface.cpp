#include "action_bar_surface.h"

#include "ui/kit/color_transition.h"
#include "ui/kit/icon_font.h"
#include "ui/theme/app_colors.h"

#include <QFontMetrics>
#include <QPainter>

namespace corvane::ui {

namespace {

constexpr int surfaceGlyphSize = 16;
constexpr int surfaceSpacing = 6;
constexpr int surfacePadding = 12;
constexpr qreal surfaceRadius = 10;

QFont labelFont(const QWidget* view)
{
    QFont font = view->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

ActionBarSurface::ActionBarSurface(
    const QString& glyph, const QString& label, Colors ink, Colors fill, bool clickable, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_ink(std::move(ink))
    , m_fill(std::move(fill))
    , m_clickable(clickable)
    , m_fillTransition(new ColorTransition(this))
{
    setText(label);
    setAccessibleName(label);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (clickable) {
        setCursor(Qt::PointingHandCursor);
    } else {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
}

QColor ActionBarSurface::inkColor() const
{
    return m_ink(AppColors::of(this));
}

QColor ActionBarSurface::fillColor() const
{
    return m_fill(AppColors::of(this));
}

QColor ActionBarSurface::shownFillColor() const
{
    return m_fillTransition->shown(fillColor());
}

void ActionBarSurface::fadeFillFrom(const QColor& from)
{
    if (from != fillColor())
        m_fillTransition->startFrom(from);
}

int ActionBarSurface::naturalWidth() const
{
    return surfacePadding * 2 + surfaceGlyphSize + surfaceSpacing
        + QFontMetrics(labelFont(this)).horizontalAdvance(text()) + 1;
}

QSize ActionBarSurface::sizeHint() const
{
    return { naturalWidth(), height };
}

QSize ActionBarSurface::minimumSizeHint() const
{
    return { surfacePadding * 2 + surfaceGlyphSize, height };
}

void ActionBarSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shownFillColor());
    painter.drawRoundedRect(QRectF(rect()), surfaceRadius, surfaceRadius);

    const QColor ink = inkColor();
    const QFont font = labelFont(this);
    const QFontMetrics metrics(font);
    // The label gives way first: the glyph stays whole.
    const int room = std::max(0, width() - surfacePadding * 2 - surfaceGlyphSize - surfaceSpacing);
    const QString label = metrics.elidedText(text(), Qt::ElideRight, room);
    const int contentWidth = surfaceGlyphSize + surfaceSpacing + metrics.horizontalAdvance(label);
    int x = std::max(surfacePadding, (width() - contentWidth) / 2);
    painter.setFont(IconFont::font(surfaceGlyphSize));
    painter.setPen(ink);
    painter.drawText(QRect(x, 0, surfaceGlyphSize, height), Qt::AlignCenter, IconFont::glyph(m_glyph));
    x += surfaceGlyphSize + surfaceSpacing;
    painter.setFont(font);
    painter.drawText(QRect(x, 0, width() - x, height), Qt::AlignVCenter | Qt::AlignLeft, label);
}

} // namespace corvane::ui

#include "moc_action_bar_surface.cpp"
