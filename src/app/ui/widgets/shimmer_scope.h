#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace corvane::ui {

// The loading skeleton's sweep: paints its child's shapes with a moving
// gradient (muted surface, border, muted surface) so a lighter band runs
// from left to right across the placeholders every 1.5 s.
class ShimmerScope final : public QWidget {
    Q_OBJECT
public:
    explicit ShimmerScope(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    // The sweep's position, 0 to 1.
    qreal phase() const;

    static constexpr int periodMs = 1500;

private:
    class Effect;
    QPointer<QWidget> m_child;
    QVariantAnimation m_controller;
};

// The muted surface colour of the skeleton boxes.
QColor shimmerBaseColor(const QWidget* context);

} // namespace corvane::ui
