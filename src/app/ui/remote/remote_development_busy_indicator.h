#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace corvane::ui {

// The busy indicator of the remote-development loading dialog: two arcs in
// the primary colour turning in opposite directions, the inner one faster,
// while the view is shown.
class RemoteDevelopmentBusyIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit RemoteDevelopmentBusyIndicator(int diameter = 44, QWidget* parent = nullptr);

    bool isSpinning() const { return m_animation.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_animation;
    int m_diameter;
};

} // namespace corvane::ui
