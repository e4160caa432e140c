#pragma once

#include <QAbstractButton>

namespace corvane::ui {

// The app's on/off switch: a white thumb on a primary track when on, a
// secondary-text thumb on a muted track when off.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace corvane::ui
