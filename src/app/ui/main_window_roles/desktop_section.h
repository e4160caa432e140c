#pragma once

#include <QList>
#include <QString>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

// The sections of the main window, in the sidebar's order.
enum class DesktopSection { projects, remoteDevelopment, devSetup, settings };

// The four sections in order.
const QList<DesktopSection>& allDesktopSections();

// The section's page title (also its sidebar label).
QString desktopSectionTitle(const l10n::AppLocalizations& texts, DesktopSection section);

// The section the main window shows when it opens: the last one selected in
// this run. It lives in memory only, so a new run starts on the projects.
DesktopSection persistedMainScaffoldSection();
void setPersistedMainScaffoldSection(DesktopSection section);

} // namespace corvane::ui
