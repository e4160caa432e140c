/*
 * Lays out project cards in equal rows, with as many columns as the width allows. The constructor
 * makes one fixed-height cell per entry, and applyWidth then sets the cell widths on each resize.
 * As the cells share one height, heightForWidth needs only the number of rows, and both functions
 * take the column count from the same metrics, so the height matches the layout.
 */
#include "project_overview_grid.h"

#include "project_overview_grid_metrics.h"

#include "ui/kit/elided_label.h"
#include "ui/kit/flow_layout.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace corvane::ui {

namespace {

using Metrics = ProjectOverviewGridMetrics;

constexpr int cellHeight = ProjectOverviewGrid::headingHeight + ProjectOverviewGrid::cardHeight;

} // namespace

ProjectOverviewGrid::ProjectOverviewGrid(const QList<ProjectGridEntry>& entries,
    const std::function<QWidget*(const workspace::WorkspaceProject&)>& makeCard, QWidget* parent)
    : QWidget(parent)
    , m_flow(new QWidget(this))
    , m_layout(new FlowLayout(m_flow, Metrics::gap, Metrics::gap))
{
    setObjectName(QStringLiteral("local-projects-grid"));
    // Without this flag a parent layout would not ask heightForWidth, and the grid's height would
    // not follow its columns.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (const ProjectGridEntry& entry : entries) {
        auto* cell = new QWidget;
        // An entry without a heading still gets the empty slot, so the cards of a row stay level.
        auto* heading = new ElidedLabel(entry.heading.value_or(QString()));
        heading->setFontSpec(14, QFont::ExtraBold);
        heading->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The heading sits 8 px above the card.
        auto* headingSlot = new QWidget;
        headingSlot->setFixedHeight(headingHeight);
        auto* headingLayout = new QVBoxLayout(headingSlot);
        headingLayout->setContentsMargins(0, 0, 0, 8);
        headingLayout->addStretch(1);
        headingLayout->addWidget(heading);
        // Called once per entry, in order. The result is used at once, so it must not be null; the
        // column layout puts it under the cell, which then owns it.
        QWidget* card = makeCard(entry.project);
        card->setFixedHeight(cardHeight);
        column->addWidget(headingSlot);
        column->addWidget(card);
        cell->setFixedHeight(cellHeight);
        m_layout->addWidget(cell);
        m_cells.append(cell);
        m_headings.append(heading);
    }
    applyWidth(static_cast<int>(Metrics::minimumCardWidth));
}

// value() gives null for an index out of range, so such a cell reads as having no heading.
QString ProjectOverviewGrid::headingOf(int cell) const
{
    return m_headings.value(cell) ? m_headings.at(cell)->text() : QString();
}

int ProjectOverviewGrid::heightForWidth(int width) const
{
    if (m_cells.isEmpty())
        return 0;
    const int columns = Metrics::forWidth(width).columns;
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, with 2 gaps between them.
    const auto rows = static_cast<int>((m_cells.size() + columns - 1) / columns);
    return rows * cellHeight + (rows - 1) * Metrics::gap;
}

QSize ProjectOverviewGrid::sizeHint() const
{
    const int width = static_cast<int>(Metrics::minimumCardWidth);
    return { width, heightForWidth(width) };
}

// Lets a parent make the grid narrower than one card.
QSize ProjectOverviewGrid::minimumSizeHint() const
{
    return { 0, 0 };
}

void ProjectOverviewGrid::resizeEvent(QResizeEvent* event)
{
    applyWidth(event->size().width());
    QWidget::resizeEvent(event);
}

void ProjectOverviewGrid::applyWidth(int width)
{
    // Each column gets whole pixels such that a row spans the width exactly:
    // column c runs from round(c * (card + gap)) for round(card) pixels.
    const Metrics metrics = Metrics::forWidth(width);
    const qreal step = metrics.cardWidth + Metrics::gap;
    for (qsizetype index = 0; index < m_cells.size(); ++index) {
        const auto column = static_cast<int>(index % metrics.columns);
        const qreal left = column * step;
        // With a card width of 200.5 and a gap of 10, columns start at 0, 210.5 and 421 and get
        // 201, 200 and 201 px. Rounding the width alone would give 201 each and overrun the row.
        const auto cellWidth = static_cast<int>(std::lround(left + metrics.cardWidth) - std::lround(left));
        m_cells.at(index)->setFixedWidth(cellWidth);
    }
    // No layout manages the inner widget, so it is placed by hand.
    m_flow->setGeometry(0, 0, std::max(width, 0), heightForWidth(width));
}

} // namespace corvane::ui

#include "moc_project_overview_grid.cpp"
