#pragma once

#include "workspace/models/developer_tool_status.h"

#include <QWidget>

#include <optional>

namespace corvane::ui {

class AssetOrIcon;
class ThemedLabel;

// The title row of the tool dialogs: the tool's picture (28 px; its glyph
// green when the tool is installed, else grey) and the title in 22 px
// extra-bold text, the tool's name unless another title is given.
class ToolDialogTitle final : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSize = 28;
    static constexpr int titleSize = 22;

    explicit ToolDialogTitle(
        const workspace::DeveloperToolStatus& tool, std::optional<QString> title = {}, QWidget* parent = nullptr);

    QString title() const;
    AssetOrIcon* icon() const { return m_icon; }

private:
    AssetOrIcon* m_icon;
    ThemedLabel* m_title;
};

} // namespace corvane::ui
