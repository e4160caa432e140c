/*
 * Measures and paints a rounded button surface with a glyph beside a label that may wrap. One
 * question decides the form: whether the label fits on one line at a given width in the larger
 * font. Height calculation and painting both ask it and both take their lines from the same
 * splitting method, so the height a layout reserves matches what is drawn. Colours come from
 * callbacks on the current palette, with the fill passing through a transition before it is
 * painted.
 */
#include "action_bar_surface.h"

#include "ui/kit/color_transition.h"
#include "ui/kit/icon_font.h"
#include "ui/theme/app_colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace corvane::ui {

namespace {

constexpr int surfaceGlyphSize = 16;
constexpr int surfaceSpacing = 6;
constexpr int surfacePadding = 12;
constexpr qreal surfaceRadius = 10;
// A label of more than one line: a size smaller, closer to the sides, and
// this far from the top and the bottom.
constexpr int wrappedPadding = 8;
constexpr int wrappedLabelMargin = 5;

QFont labelFont(const QWidget* view, bool wrapped)
{
    QFont font = view->font();
    font.setPixelSize(wrapped ? 12 : 13);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The width left for the label once padding, glyph and gap are taken off, never below 0. At 200 px
// it is 200 - 24 - 16 - 6 = 154 on one line and 200 - 16 - 16 - 6 = 162 when wrapped.
int labelRoom(int width, bool wrapped)
{
    const int padding = wrapped ? wrappedPadding : surfacePadding;
    return std::max(0, width - padding * 2 - surfaceGlyphSize - surfaceSpacing);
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
    // The button's text is the only copy of the label; all measuring and painting reads it back
    // through text().
    setText(label);
    setAccessibleName(label);
    // The height is the one for the width; Fixed would hold it at the
    // one-line hint.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (clickable) {
        setCursor(Qt::PointingHandCursor);
    } else {
        // Mouse events pass through to the widget beneath, as if this surface were not there.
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

// The exact inverse of labelRoom() for one line, plus a spare pixel: an 80 px label gives 24 + 16
// + 6 + 80 + 1 = 127, and at 127 the room is 81, so the label does not wrap.
int ActionBarSurface::naturalWidth() const
{
    return surfacePadding * 2 + surfaceGlyphSize + surfaceSpacing
        + QFontMetrics(labelFont(this, false)).horizontalAdvance(text()) + 1;
}

bool ActionBarSurface::wrapsAt(int width) const
{
    // Always measured in the larger one-line font, so a label that would fit only in the smaller
    // font still takes the wrapped form, possibly with a single line.
    return QFontMetrics(labelFont(this, false)).horizontalAdvance(text()) > labelRoom(width, false);
}

QStringList ActionBarSurface::labelLines(int width) const
{
    const QString label = text();
    if (!wrapsAt(width))
        return { label };

    const QFont font = labelFont(this, true);
    const int room = labelRoom(width, true);
    QTextLayout layout(label, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before textLength() is read, as that is what decides how much text
        // the line takes.
        line.setLineWidth(room);
        // With a maximum of three, this is true once two lines are stored. The third then runs to
        // the end of the label, and the loop below shortens it if it is too wide.
        if (lines.size() == maximumLabelLines - 1) {
            // The last line takes the rest.
            lines.append(label.mid(line.textStart()).trimmed());
            break;
        }
        lines.append(label.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // A word wider than the room is cut.
    const QFontMetrics metrics(font);
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, room);
    return lines;
}

int ActionBarSurface::heightForWidth(int width) const
{
    if (!wrapsAt(width))
        return height;
    const int lines = static_cast<int>(labelLines(width).size());
    // Never lower than the one-line height. With a line spacing of 15, three lines need 45 + 10 =
    // 55 px, while one line needs 25 and stays at 34.
    return std::max(height, lines * QFontMetrics(labelFont(this, true)).lineSpacing() + wrappedLabelMargin * 2);
}

QSize ActionBarSurface::sizeHint() const
{
    return { naturalWidth(), height };
}

QSize ActionBarSurface::minimumSizeHint() const
{
    // Room for the padding and the glyph alone, 40 px, so a layout may squeeze the label but not
    // the glyph.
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
    const bool wrapped = wrapsAt(width());
    const QFont font = labelFont(this, wrapped);
    const QFontMetrics metrics(font);
    // Glyph and label block centred; the label gives way first.
    const QStringList lines = labelLines(width());
    // The widest line sets the width of the block, so glyph and text are centred together as one
    // unit.
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const int textHeight = static_cast<int>(lines.size()) * metrics.lineSpacing();
    const int contentWidth = surfaceGlyphSize + surfaceSpacing + textWidth;
    // Centred, but never closer to the left edge than the padding. For 200 px and a 78 px text the
    // content is 100 wide and starts at 50.
    int x = std::max(wrapped ? wrappedPadding : surfacePadding, (width() - contentWidth) / 2);
    painter.setFont(IconFont::font(surfaceGlyphSize));
    painter.setPen(ink);
    // QWidget::height() is spelled out because the class constant of the same name hides it; the
    // constant would misplace the content on a surface that has grown.
    painter.drawText(QRect(x, 0, surfaceGlyphSize, QWidget::height()), Qt::AlignCenter, IconFont::glyph(m_glyph));
    x += surfaceGlyphSize + surfaceSpacing;
    painter.setFont(font);
    // Shorter wrapped lines are centred under the widest one; a single line fills its rectangle
    // exactly.
    const Qt::Alignment along = wrapped ? Qt::AlignHCenter : Qt::AlignLeft;
    int y = (QWidget::height() - textHeight) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(x, y, textWidth, metrics.lineSpacing()), Qt::AlignVCenter | along, line);
        y += metrics.lineSpacing();
    }
}

} // namespace corvane::ui

#include "moc_action_bar_surface.cpp"
