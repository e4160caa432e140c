#pragma once

#include "ui/main_window_roles/desktop_section.h"

#include <QList>
#include <QString>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

// One section item of the sidebar.
struct SidebarItemData {
    DesktopSection section;
    QString glyph;
    QString label;
    bool selected = false;
    QString identifier; // the automation identifier

    // The four items in the sidebar's order, the selected section's marked.
    static QList<SidebarItemData> items(const l10n::AppLocalizations& texts, DesktopSection selected);
    static QString glyphFor(DesktopSection section);
    static QString identifierFor(DesktopSection section);
};

} // namespace corvane::ui
