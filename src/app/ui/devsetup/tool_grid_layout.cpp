/*
 * Lays out cards of one fixed height in equal columns, row by row in the order they were added.
 * The metrics decide the card width and column count from the width available; heightForWidth and
 * setGeometry both ask them, so the height reported fits the rows placed.
 */
#include "tool_grid_layout.h"

#include "dev_setup_tool_grid_metrics.h"

#include <cmath>

namespace corvane::ui {

namespace {

constexpr int gap = DevSetupToolGridMetrics::gap;
constexpr int toolCardHeight = DevSetupToolGridMetrics::cardHeight;

// Rounds up so that a part-filled row counts: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows.
// columns must be at least 1.
int rowsFor(int count, int columns)
{
    return count == 0 ? 0 : (count + columns - 1) / columns;
}

} // namespace

ToolGridLayout::ToolGridLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, not the widgets in them, which belong to their parent widget.
ToolGridLayout::~ToolGridLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ToolGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int ToolGridLayout::count() const
{
    return static_cast<int>(m_items.size());
}

// QList::value gives null for an index out of range, the end mark Qt expects when it walks a
// layout.
QLayoutItem* ToolGridLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* ToolGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations ToolGridLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

int ToolGridLayout::heightForWidth(int width) const
{
    const DevSetupToolGridMetrics metrics = DevSetupToolGridMetrics::forWidth(width);
    const int rows = rowsFor(count(), metrics.columnsIn(width));
    return rows == 0 ? 0 : rows * toolCardHeight + (rows - 1) * gap;
}

QSize ToolGridLayout::minimumSize() const
{
    return { 0, count() == 0 ? 0 : toolCardHeight };
}

QSize ToolGridLayout::sizeHint() const
{
    constexpr int width = 760;
    return { width, heightForWidth(width) };
}

void ToolGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const DevSetupToolGridMetrics metrics = DevSetupToolGridMetrics::forWidth(rect.width());
    const int columns = metrics.columnsIn(rect.width());
    const double step = metrics.cardWidth + gap;
    for (int index = 0; index < count(); ++index) {
        const int column = index % columns;
        const int row = index / columns;
        // Both edges are rounded from exact positions, so rounding errors do not add up across a
        // row. With cards 200.5 wide and a gap of 10, the first spans 0 to 201 and the second 211
        // to 411.
        const int left = static_cast<int>(std::lround(column * step));
        const int right = static_cast<int>(std::lround(column * step + metrics.cardWidth));
        m_items.at(index)->setGeometry(
            QRect(rect.x() + left, rect.y() + row * (toolCardHeight + gap), right - left, toolCardHeight));
    }
}

} // namespace corvane::ui
