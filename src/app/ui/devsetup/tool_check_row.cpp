/*
 * Turns one check item into a finished row: checkLookOf picks the text, colour role and mark, and
 * the constructor builds the widgets from that choice. Nothing here updates the row afterwards, so
 * a changed status needs a new row. The colour is kept as a role and looked up in the palette when
 * it is asked for, and the divider is painted rather than laid out.
 */
#include "tool_check_row.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/kit/circular_spinner.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/row_divider.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"
#include "ui/tools/asset_or_icon.h"
#include "ui/tools/tool_icons.h"
#include "workspace/tools/platform_support.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace corvane::ui {

namespace {

using workspace::ToolCheckItemStatus;

// Gathers what differs between the states, so the constructor can build a row without a switch of
// its own.
struct Look {
    QString text;
    // A pointer to a palette member rather than a colour, so the value comes from the palette in
    // force at the time of use.
    QColor AppColorPalette::*role;
    QString glyph; // empty: the spinner
    int markSize;
};

// The neutral case is tested before the status and so wins over it: a neutral tool that is missing
// does not get the warning colour. An item without a tool goes straight to the status.
Look checkLookOf(const l10n::AppLocalizations& texts, const workspace::ToolCheckItem& item)
{
    // A tool the app does not set up here is no fault of the machine's: said
    // as the tool list says it, in a neutral colour.
    if (item.tool() && workspace::PlatformSupport::isNeutral(*item.tool()))
        return { l10n::LocalClientMessages::localizedToolVersionLabel(texts, *item.tool()),
            &AppColorPalette::textSecondary, QStringLiteral("remove_circle_outline"), 18 };
    switch (item.status()) {
    case ToolCheckItemStatus::pending:
        return { texts.local_tool_check_status_pending(), &AppColorPalette::textSecondary,
            QStringLiteral("radio_button_unchecked"), 18 };
    case ToolCheckItemStatus::checking:
        return { texts.local_tool_check_status_checking(), &AppColorPalette::primary, QString(), 16 };
    case ToolCheckItemStatus::installed:
        return { texts.local_tool_check_status_installed(), &AppColorPalette::success, QStringLiteral("check_circle"),
            20 };
    case ToolCheckItemStatus::updateAvailable:
        return { texts.local_tool_check_status_update_available(), &AppColorPalette::warning,
            QStringLiteral("arrow_circle_up"), 20 };
    case ToolCheckItemStatus::missing:
        return { texts.local_tool_check_status_missing(), &AppColorPalette::warning, QStringLiteral("cancel"), 20 };
    }
    return {};
}

} // namespace

ToolCheckRow::ToolCheckRow(
    const l10n::AppLocalizations& texts, const workspace::ToolCheckItem& item, bool divider, QWidget* parent)
    : QWidget(parent)
    , m_divider(divider)
{
    const Look look = checkLookOf(texts, item);
    m_role = look.role;
    m_markGlyph = look.glyph;
    // Follows the status alone, so a neutral tool that is still pending is faded too.
    m_opacity = item.status() == ToolCheckItemStatus::pending ? 0.55 : 1.0;
    setObjectName(QStringLiteral("local-tool-check-row-") + item.executable());
    setAccessibleName(item.name());

    auto* icon
        = new AssetOrIcon(toolAssetPathForExecutable(item.executable()), toolIconForExecutable(item.executable()), 24);
    icon->setColorRole(&AppColorPalette::textSecondary);
    auto* name = new ElidedLabel(item.name());
    name->setFontSpec(14, QFont::Bold);
    m_status = new ThemedLabel(look.text);
    m_status->setFontSpec(13);
    m_status->setColorRole(look.role);

    QWidget* mark = nullptr;
    if (look.glyph.isEmpty()) {
        mark = new CircularSpinner(look.markSize, 2);
    } else {
        auto* glyph = new IconView(look.glyph, look.markSize);
        glyph->setColorRole(look.role);
        mark = glyph;
    }
    // The marks are 16, 18 or 20 pixels wide, and the fixed box of 22 centres each of them. The
    // 16-pixel spinner, for example, gets 3 pixels on either side, so the status texts of all rows
    // end at the same distance from the right edge.
    auto* markBox = new QWidget;
    markBox->setFixedSize(22, 22);
    auto* markLayout = new QHBoxLayout(markBox);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->addWidget(mark, 0, Qt::AlignCenter);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(12);
    layout->addWidget(icon);
    layout->addWidget(name, 1);
    layout->addWidget(m_status);
    layout->addWidget(markBox);

    // Full-strength rows get no effect, which spares them the offscreen rendering a graphics
    // effect brings. The widget takes ownership of the effect.
    if (m_opacity < 1.0) {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(m_opacity);
        setGraphicsEffect(fade);
    }
}

QString ToolCheckRow::statusText() const
{
    return m_status->text();
}

QColor ToolCheckRow::statusColor() const
{
    return AppColors::of(this).*m_role;
}

void ToolCheckRow::paintEvent(QPaintEvent*)
{
    if (m_divider)
        paintRowDivider(*this);
}

} // namespace corvane::ui

#include "moc_tool_check_row.cpp"
