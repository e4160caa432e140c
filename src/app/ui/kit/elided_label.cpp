/*
 * Paints text on a limited number of lines and ends the last one in an ellipsis when the rest does
 * not fit. layoutLines() does the breaking for painting, for isElided() and for heightForWidth(),
 * so the three agree at the same width and font. Text and font changes also announce a new size to
 * the parent layout, while colour and alignment changes only repaint.
 */
#include "elided_label.h"

#include "ui/theme/app_colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace corvane::ui {

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_maxLines(std::max(1, maxLines))
{
    // Several lines: as tall as its width makes the text, up to the limit.
    QSizePolicy policy(QSizePolicy::Preferred, m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void ElidedLabel::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColorRole(ColorRole role)
{
    m_role = role;
    // Drops a colour from setColor(), which would otherwise win over the role in paintEvent().
    m_color = QColor();
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ElidedLabel::setFontSpec(int pixelSize, QFont::Weight weight)
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    setFont(f);
    updateGeometry();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QStringList ElidedLabel::layoutLines(int width, bool* elided) const
{
    if (elided)
        *elided = false;
    const QFontMetrics metrics(font());
    // One line of text: no breaks of its own.
    QString text = m_text;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Without a width there is nothing to break at, so the whole text counts as one line that is
    // not elided.
    if (width <= 0)
        return { text };
    QStringList lines;
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line is measured against all the remaining text, not just the part that
        // wrapped onto it; that is how an overflow shows. With a limit of 2, the first line is
        // taken as wrapped and the second gets everything after it, cut to the width.
        if (lines.size() == m_maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            const QString cut = metrics.elidedText(rest, Qt::ElideRight, width);
            if (elided)
                *elided = cut != rest;
            lines.append(cut);
            break;
        }
        // A wrapped line can keep the space at its break; trimming stops it from shifting centred
        // or right-aligned text.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedLabel::shownLines() const
{
    return layoutLines(width(), nullptr);
}

bool ElidedLabel::isElided() const
{
    bool elided = false;
    layoutLines(width(), &elided);
    return elided;
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(m_text) + 1, metrics.height() };
}

QSize ElidedLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout squeeze the label, since the text can be cut.
    return { 0, QFontMetrics(font()).height() };
}

int ElidedLabel::heightForWidth(int width) const
{
    // Counts at least one line, so empty text still keeps a line's height.
    const int lines = std::max<int>(1, static_cast<int>(layoutLines(width, nullptr).size()));
    return lines * QFontMetrics(font()).height();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color.isValid() ? m_color : AppColors::of(this).*m_role);
    painter.setFont(font());
    const QStringList lines = shownLines();
    const int lineHeight = QFontMetrics(font()).height();
    const int total = static_cast<int>(lines.size()) * lineHeight;
    int y = 0;
    // With neither flag the block starts at the top. Centred, two lines of 20 px in a height of 60
    // start at (60 - 40) / 2 = 10.
    if (m_alignment & Qt::AlignVCenter)
        y = (height() - total) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y = height() - total;
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        painter.drawText(QRect(0, y, width(), lineHeight), static_cast<int>(horizontal | Qt::AlignVCenter), line);
        y += lineHeight;
    }
}

} // namespace corvane::ui

#include "moc_elided_label.cpp"
