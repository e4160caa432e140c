#include "dev_setup_project_chip.h"

#include "ui/kit/elided_label.h"
#include "ui/main/project_icons.h"

#include <QHBoxLayout>

namespace corvane::ui {

namespace {

constexpr int chipIconSize = 22;

} // namespace

DevSetupProjectChip::DevSetupProjectChip(const QString& label,
    const std::optional<workspace::WorkspaceProject>& project, const std::optional<QString>& iconUrl, bool selected,
    QWidget* parent)
    : TileButton(parent)
{
    setText(label);
    setAccessibleName(label);
    setRadius(12);
    setCheckable(true);
    setChecked(selected);
    setFill(selected ? &AppColorPalette::primarySoft : &AppColorPalette::surfaceMuted);
    setOutline(selected ? &AppColorPalette::primary : nullptr);
    setCursor(Qt::PointingHandCursor);

    auto* name = new ElidedLabel(label);
    name->setFontSpec(14, selected ? QFont::Bold : QFont::Medium);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(10);
    layout->addWidget(project ? buildProjectIconTile(project, iconUrl, chipIconSize)
                              : buildProjectIconPlaceholder(std::nullopt, chipIconSize));
    layout->addWidget(name, 1);
}

} // namespace corvane::ui
