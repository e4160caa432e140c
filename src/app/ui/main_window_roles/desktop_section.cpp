/*
 * Gives the section enum its display order, its titles and a remembered choice that the getter and
 * setter share.
 */
#include "desktop_section.h"

#include "l10n/app_localizations.h"

namespace corvane::ui {

namespace {

// Returned by reference so that the setter can assign to it; the initial value is the section a
// new run starts on.
DesktopSection& persistedSection()
{
    static DesktopSection section = DesktopSection::projects;
    return section;
}

} // namespace

const QList<DesktopSection>& allDesktopSections()
{
    static const QList<DesktopSection> sections { DesktopSection::projects, DesktopSection::remoteDevelopment,
        DesktopSection::devSetup, DesktopSection::settings };
    return sections;
}

QString desktopSectionTitle(const l10n::AppLocalizations& texts, DesktopSection section)
{
    switch (section) {
    case DesktopSection::projects:
        return texts.local_tab_projects();
    case DesktopSection::remoteDevelopment:
        return texts.local_section_remote_development();
    case DesktopSection::devSetup:
        return texts.local_tab_dev_setup();
    case DesktopSection::settings:
        return texts.local_tab_settings();
    }
    // Reached only by a value outside the enum. Without a default label, compilers can warn when a
    // new section has no title.
    return {};
}

DesktopSection persistedMainScaffoldSection()
{
    return persistedSection();
}

void setPersistedMainScaffoldSection(DesktopSection section)
{
    persistedSection() = section;
}

} // namespace corvane::ui
