#pragma once

#include "ui/kit/tile_button.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvane::ui {

class ElidedLabel;

// A row of the settings: left to right an optional asset icon, the title
// above the subtitle (at most two lines, cut with an ellipsis) and a
// trailing view. With a tap action the whole row is clickable.
class SettingsActionRow final : public TileButton {
    Q_OBJECT
public:
    SettingsActionRow(const QString& title, const QString& subtitle, QWidget* trailing,
        std::function<void()> onTap = {}, std::optional<QString> iconAsset = std::nullopt, QWidget* parent = nullptr);

    ElidedLabel* titleLabel() const { return m_title; }
    ElidedLabel* subtitleLabel() const { return m_subtitle; }
    QWidget* trailing() const { return m_trailing; }
    // The asset icon, or null without one.
    QWidget* icon() const { return m_icon; }
    bool isTappable() const { return static_cast<bool>(m_onTap); }

    static constexpr int iconSize = 28;

private:
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
    QWidget* m_trailing;
    QWidget* m_icon = nullptr;
    std::function<void()> m_onTap;
};

} // namespace corvane::ui
