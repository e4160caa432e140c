#pragma once

#include <QList>
#include <QWidget>

namespace corvane::ui {

// The cards of the remote-development section in rows: 3 columns from
// 1000 px, 2 from 640, else 1, all cards of a row as tall as its tallest,
// 12 px apart in both directions.
class RemoteProjectGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;

    explicit RemoteProjectGrid(QList<QWidget*> cards, QWidget* parent = nullptr);

    static int columnsFor(int width);
    static int cardWidthFor(int width);

    const QList<QWidget*>& cards() const { return m_cards; }
    int columns() const { return columnsFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The height of each row at that width.
    QList<int> rowHeights(int width) const;
    void arrange();

    QList<QWidget*> m_cards;
};

} // namespace corvane::ui
