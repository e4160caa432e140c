/*
 * Paints one checkable row of the filter dialog and lets its colours fade over from those of
 * another row. ownColors gives the target for the checked state and the current theme, and
 * shownColors passes that target to the two transitions and gets the colours to paint. Since the
 * target is worked out at each paint, fadeFrom has to supply only the starting colours.
 */
#include "dev_setup_project_chip.h"

#include "ui/kit/color_transition.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/rounded_box.h"
#include "ui/theme/app_colors.h"
#include "ui/widgets/project_icons.h"

#include <QHBoxLayout>

namespace corvane::ui {

namespace {

constexpr int chipIconSize = 22;
constexpr qreal chipRadius = 12;

} // namespace

DevSetupProjectChip::DevSetupProjectChip(const QString& label,
    const std::optional<workspace::WorkspaceProject>& project, const std::optional<QString>& iconUrl, bool selected,
    QWidget* parent)
    : TileButton(parent)
    , m_fill(new ColorTransition(this))
    , m_outline(new ColorTransition(this))
{
    // label() reads this text back; the name in the row is drawn by a separate child label.
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setChecked(selected);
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

DevSetupProjectChip::Colors DevSetupProjectChip::ownColors() const
{
    const AppColorPalette& colors = AppColors::of(this);
    // Unselected: no outline, faded out of the selected one.
    QColor outline = colors.primary;
    // Only the alpha differs between the two states; red, green and blue stay those of primary.
    if (!isChecked())
        outline.setAlpha(0);
    return { isChecked() ? colors.primarySoft : colors.surfaceMuted, outline };
}

DevSetupProjectChip::Colors DevSetupProjectChip::shownColors() const
{
    const Colors own = ownColors();
    return { m_fill->shown(own.fill), m_outline->shown(own.outline) };
}

void DevSetupProjectChip::fadeFrom(const Colors& before)
{
    const Colors own = ownColors();
    // A row that was unselected before and still is has equal colours, so no transition is
    // started.
    if (before.fill == own.fill && before.outline == own.outline)
        return;
    m_fill->startFrom(before.fill);
    m_outline->startFrom(before.outline);
}

void DevSetupProjectChip::paintEvent(QPaintEvent*)
{
    const Colors shown = shownColors();
    RoundedBox::paintTile(this, shown.fill, shown.outline, chipRadius);
}

} // namespace corvane::ui

#include "moc_dev_setup_project_chip.cpp"
