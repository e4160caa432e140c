#pragma once

#include "ui/kit/tile_button.h"

#include <functional>
#include <optional>

namespace corvane::ui {

// A button of the project details dialog: the asset (or, without one, the
// glyph) at 16 px beside a bold label on a panel tile. Without an action it
// is drawn at 45 % opacity and does not react.
class ProjectActionButton final : public TileButton {
    Q_OBJECT
public:
    // A non-empty automation id marks the button for UI automation.
    ProjectActionButton(const QString& label, const QString& glyph, const std::optional<QString>& assetPath,
        const QString& automationId, std::function<void()> action, QWidget* parent = nullptr);

    bool hasAction() const { return m_hasAction; }
    QString label() const { return m_label; }

private:
    QString m_label;
    bool m_hasAction;
};

} // namespace corvane::ui
