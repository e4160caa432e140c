#pragma once

#include "project_date_groups.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace corvane::ui {

class ElidedLabel;
class FlowLayout;

// The projects grid: one flow of cells, each a 28 px heading slot over a
// 148 px card slot, as wide as the grid metrics of the available width
// say. Only a group's first card has a heading; groups do not start new
// rows.
class ProjectOverviewGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int headingHeight = 28;
    static constexpr int cardHeight = 148;

    // makeCard builds the card of one project.
    ProjectOverviewGrid(const QList<ProjectGridEntry>& entries,
        const std::function<QWidget*(const workspace::WorkspaceProject&)>& makeCard, QWidget* parent = nullptr);

    // The cells in order, and the heading each shows (empty without one).
    QList<QWidget*> cells() const { return m_cells; }
    QString headingOf(int cell) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidth(int width);

    QWidget* m_flow;
    FlowLayout* m_layout;
    QList<QWidget*> m_cells;
    QList<ElidedLabel*> m_headings;
};

} // namespace corvane::ui
