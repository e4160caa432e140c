/*
 * Puts a tool's picture and a title side by side, reading the tool only during construction, so a
 * later change of its status needs a new widget.
 */
#include "tool_dialog_title.h"

#include "ui/kit/themed_label.h"
#include "ui/tools/asset_or_icon.h"
#include "ui/tools/tool_icons.h"

#include <QHBoxLayout>

namespace corvane::ui {

ToolDialogTitle::ToolDialogTitle(
    const workspace::DeveloperToolStatus& tool, std::optional<QString> title, QWidget* parent)
    : QWidget(parent)
    , m_icon(new AssetOrIcon(toolAssetPath(tool), toolIcon(tool), iconSize))
    , m_title(new ThemedLabel(title.value_or(tool.name())))
{
    setObjectName(QStringLiteral("local-tool-dialog-title"));
    m_icon->setColorRole(tool.installed() ? &AppColorPalette::success : &AppColorPalette::textSecondary);
    m_title->setFontSpec(titleSize, QFont::ExtraBold);
    m_title->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    // The stretch gives the title the remaining width, within which a long one wraps.
    layout->addWidget(m_title, 1, Qt::AlignVCenter);
}

QString ToolDialogTitle::title() const
{
    return m_title->text();
}

} // namespace corvane::ui

#include "moc_tool_dialog_title.cpp"
