#pragma once

#include <QLayout>
#include <QList>

namespace corvane::ui {

// The grid of the tool cards: left to right, wrapping, every card as wide
// as DevSetupToolGridMetrics gives for the width and 116 px high, 12 px
// apart in both directions.
class ToolGridLayout final : public QLayout {
public:
    explicit ToolGridLayout(QWidget* parent = nullptr);
    ~ToolGridLayout() override;
    Q_DISABLE_COPY_MOVE(ToolGridLayout)

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> m_items;
};

} // namespace corvane::ui
