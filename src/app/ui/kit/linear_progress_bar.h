#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace corvane::ui {

// The indeterminate linear progress indicator: a primary segment that runs
// along a faint track while the view is shown.
class LinearProgressBar final : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgressBar(int height = 2, QWidget* parent = nullptr);

    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_animation;
};

} // namespace corvane::ui
