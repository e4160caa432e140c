/*
 * Wraps, measures and paints centred text on lines of a fixed height. layoutLines does the
 * wrapping, and both heightForWidth and paintEvent rest on it, so the reserved height and the
 * painted lines agree at the same width. A new text or font also renews the geometry, while a new
 * colour only repaints.
 */
#include "text_block.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace corvane::ui {

TextBlock::TextBlock(int pixelSize, double lineHeight, QWidget* parent)
    : QWidget(parent)
    , m_lineHeight(lineHeight)
{
    // The size must be set in pixels: lineHeight() multiplies by pixelSize(), which is -1 for a
    // font sized in points.
    QFont f = font();
    f.setPixelSize(pixelSize);
    setFont(f);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TextBlock::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TextBlock::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QList<TextBlock::Line> TextBlock::layoutLines(int width) const
{
    QList<Line> lines;
    // No text means no lines, hence a height of 0.
    if (m_text.isEmpty())
        return lines;
    QTextLayout layout(m_text, font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        lines.append({ line.textStart(), line.textLength(), line.naturalTextWidth() });
    }
    layout.endLayout();
    return lines;
}

int TextBlock::lineCount(int width) const
{
    return int(layoutLines(width).size());
}

int TextBlock::heightForWidth(int width) const
{
    // Rounded up so the last line is not cut: three lines of 19.6 px make 58.8, so 59.
    return int(std::ceil(lineCount(width) * lineHeight()));
}

QSize TextBlock::sizeHint() const
{
    // The extra pixel makes up for a fractional advance lost in rounding, which could otherwise
    // wrap the text.
    const int width = fontMetrics().horizontalAdvance(m_text) + 1;
    return { width, heightForWidth(width) };
}

QSize TextBlock::minimumSizeHint() const
{
    return { 0, int(std::ceil(lineHeight())) };
}

void TextBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    // With a line height of 19.6, a font height of 16 and an ascent of 13, the baseline lies 1.8 +
    // 13 = 14.8 px below the line's top.
    const QFontMetricsF metrics(font());
    // Each line's glyphs sit centred on their line box, as a taller line
    // spreads its extra height above and below.
    const double baselineOffset = (lineHeight() - metrics.height()) / 2 + metrics.ascent();
    double top = 0;
    for (const Line& line : layoutLines(width())) {
        // A space left at the wrap point would count towards the advance and push the line off
        // centre.
        const QString text = m_text.mid(line.start, line.length).trimmed();
        const double x = (width() - metrics.horizontalAdvance(text)) / 2;
        painter.drawText(QPointF(x, top + baselineOffset), text);
        top += lineHeight();
    }
}

void TextBlock::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace corvane::ui

#include "moc_text_block.cpp"
