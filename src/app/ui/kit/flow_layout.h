#pragma once

#include <QLayout>
#include <QList>

namespace corvane::ui {

// Lays its items out left to right and wraps to a new line when the width
// runs out. Each line starts at the left edge, or ends at the right edge
// with setLineAlignment(Qt::AlignRight).
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);
    ~FlowLayout() override;
    Q_DISABLE_COPY_MOVE(FlowLayout)

    void setLineAlignment(Qt::Alignment alignment);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_horizontalSpacing;
    int m_verticalSpacing;
    Qt::Alignment m_lineAlignment = Qt::AlignLeft;
};

} // namespace corvane::ui
