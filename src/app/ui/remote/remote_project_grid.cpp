/*
 * Places cards by hand, without a QLayout. The width gives the column count and card width, these
 * give the row heights, and both the reported height and the actual placement use the same
 * figures, so they agree for a given width. A resize or a layout request from a card places the
 * cards anew.
 */
#include "remote_project_grid.h"

#include <QEvent>

#include <algorithm>

namespace corvane::ui {

namespace {

int remoteCardHeight(const QWidget* card, int width)
{
    return card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
}

} // namespace

RemoteProjectGrid::RemoteProjectGrid(QList<QWidget*> cards, QWidget* parent)
    : QWidget(parent)
    , m_cards(std::move(cards))
{
    setObjectName(QStringLiteral("local-remote-project-grid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The grid becomes the parent and so owns the cards; m_cards only keeps their order.
    for (QWidget* card : m_cards)
        card->setParent(this);
}

int RemoteProjectGrid::columnsFor(int width)
{
    if (width >= 1000)
        return 3;
    if (width >= 640)
        return 2;
    return 1;
}

int RemoteProjectGrid::cardWidthFor(int width)
{
    const int columns = columnsFor(width);
    // Only the gaps between columns are taken off: 1000 px gives (1000 - 24) / 3 = 325. The
    // division's remainder stays free on the right.
    return std::max(0, (width - (columns - 1) * spacing) / columns);
}

QList<int> RemoteProjectGrid::rowHeights(int width) const
{
    const int columns = columnsFor(width);
    const int cardWidth = cardWidthFor(width);
    QList<int> rows;
    for (int index = 0; index < m_cards.size(); ++index) {
        const int height = remoteCardHeight(m_cards.at(index), cardWidth);
        // The first card of a row opens its entry, so last() below has one to raise. Five cards in
        // three columns open rows at index 0 and 3.
        if (index % columns == 0)
            rows.append(height);
        else
            rows.last() = std::max(rows.last(), height);
    }
    return rows;
}

int RemoteProjectGrid::heightForWidth(int width) const
{
    const QList<int> rows = rowHeights(width);
    int height = 0;
    for (const int row : rows)
        height += row;
    // Rows of 100 and 120 make 232. Without cards the gap count is held at 0 and the height is 0.
    return height + std::max<int>(0, static_cast<int>(rows.size()) - 1) * spacing;
}

QSize RemoteProjectGrid::sizeHint() const
{
    const int width = 320;
    return { width, heightForWidth(width) };
}

QSize RemoteProjectGrid::minimumSizeHint() const
{
    return { 0, 0 };
}

void RemoteProjectGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

bool RemoteProjectGrid::event(QEvent* event)
{
    // A card's content changed its size: the rows follow.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void RemoteProjectGrid::arrange()
{
    const int columns = columnsFor(width());
    const int cardWidth = cardWidthFor(width());
    const QList<int> rows = rowHeights(width());
    int top = 0;
    for (int index = 0; index < m_cards.size(); ++index) {
        const int row = index / columns;
        const int column = index % columns;
        // Moves down once per row, at its first card: after a row of 100 the next starts at 112.
        if (column == 0 && row > 0)
            top += rows.at(row - 1) + spacing;
        m_cards.at(index)->setGeometry(column * (cardWidth + spacing), top, cardWidth, rows.at(row));
    }
}

} // namespace corvane::ui

#include "moc_remote_project_grid.cpp"
