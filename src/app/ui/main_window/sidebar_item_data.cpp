/*
 * Maps each section to what the sidebar shows for it and to its automation identifier. The label
 * comes from the localizations, while glyph and identifier are constants that do not change with
 * the language. The items are plain values: a new selection or language needs a new list.
 */
#include "sidebar_item_data.h"

#include "l10n/app_localizations.h"

namespace corvane::ui {

QList<SidebarItemData> SidebarItemData::items(const l10n::AppLocalizations& texts, DesktopSection selected)
{
    QList<SidebarItemData> items;
    for (DesktopSection section : allDesktopSections())
        items.append({ section, glyphFor(section), desktopSectionTitle(texts, section), section == selected,
            identifierFor(section) });
    return items;
}

// The search results take their section glyphs from here as well, so a change shows in both
// places.
QString SidebarItemData::glyphFor(DesktopSection section)
{
    switch (section) {
    case DesktopSection::projects:
        return QStringLiteral("folder_copy");
    case DesktopSection::remoteDevelopment:
        return QStringLiteral("terminal");
    case DesktopSection::devSetup:
        return QStringLiteral("build_circle");
    case DesktopSection::settings:
        return QStringLiteral("settings");
    }
    // Reached only by a value outside the enumerators handled above.
    return {};
}

QString SidebarItemData::identifierFor(DesktopSection section)
{
    switch (section) {
    case DesktopSection::projects:
        return QStringLiteral("local-tab-projects");
    case DesktopSection::remoteDevelopment:
        return QStringLiteral("local-tab-remote-development");
    case DesktopSection::devSetup:
        return QStringLiteral("local-tab-dev-setup");
    case DesktopSection::settings:
        return QStringLiteral("local-tab-settings");
    }
    return {};
}

} // namespace corvane::ui
