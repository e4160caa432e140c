#pragma once

#include "ui/theme/app_color_palette.h"

#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace corvane::ui {

// The linear progress indicator: a 4 px track in the theme's primary colour
// at low strength, filled to the value from the left; without a value
// (indeterminate) a segment runs across the track while the view is shown.
class LinearProgressBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 4;

    explicit LinearProgressBar(QWidget* parent = nullptr);

    // A fraction from 0 to 1 (clamped), or none for indeterminate.
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    bool isIndeterminate() const { return !m_value.has_value(); }
    bool isAnimating() const { return m_sweep.state() == QAbstractAnimation::Running; }
    // The palette colour of the bar (the track is the same, faint); primary
    // by default.
    void setColorRole(QColor AppColorPalette::*role);
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateAnimation();

    std::optional<double> m_value;
    QColor AppColorPalette::*m_role = &AppColorPalette::primary;
    QVariantAnimation m_sweep;
};

} // namespace corvane::ui
