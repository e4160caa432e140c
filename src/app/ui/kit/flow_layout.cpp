/*
 * Breaks items into lines by their size hints, with arrange() doing the work for two callers:
 * heightForWidth() has it only measure, setGeometry() has it also place the items. Sharing one
 * pass keeps the promised height and the real placement in step. The layout owns the item objects
 * in its list until takeAt() gives one away.
 */
#include "flow_layout.h"

#include <QWidget>

namespace corvane::ui {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt(0) returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::setLineAlignment(Qt::Alignment alignment)
{
    m_lineAlignment = alignment;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // Room for the largest item on a line by itself: items of 40 x 20 and 60 x 10 need 60 x 20
    // plus the margins.
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool toTheRight = m_lineAlignment.testFlag(Qt::AlignRight);
    int y = area.y();
    int lineHeight = 0;
    int lineWidth = 0;
    QList<QPair<QLayoutItem*, QSize>> line;
    // Places the items of the line gathered so far.
    const auto placeLine = [&] {
        // Uses lineWidth and y as they are at the call, so it has to run before either moves on to
        // the next line.
        if (apply) {
            int x = toTheRight ? area.right() + 1 - lineWidth : area.x();
            for (const auto& [item, size] : line) {
                item->setGeometry(QRect(QPoint(x, y), size));
                x += size.width() + m_horizontalSpacing;
            }
        }
        line.clear();
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        const int widthWith = lineWidth + (line.isEmpty() ? 0 : m_horizontalSpacing) + size.width();
        // In an area 100 wide with a spacing of 8, three items of 40 reach 40, 88 and 136, so the
        // third wraps. The first item of a line stays even when it is too wide, since wrapping it
        // would only leave an empty line.
        if (area.x() + widthWith > area.right() + 1 && !line.isEmpty()) {
            placeLine();
            y += lineHeight + m_verticalSpacing;
            lineHeight = 0;
            lineWidth = size.width();
        } else {
            lineWidth = widthWith;
        }
        line.append({ item, size });
        lineHeight = std::max(lineHeight, size.height());
    }
    placeLine();
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace corvane::ui
