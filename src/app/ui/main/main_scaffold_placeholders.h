#pragma once

#include "main_scaffold_slots.h"

namespace corvane::ui {

// Plain views that hold the places of MainScaffoldSlots until their own
// views are built. They show what the window has, nothing more.
namespace placeholders {

// Completes the tool check at once with the tools the window holds.
QWidget* toolCheckView(MainWindowOperations& window);
// The snapshot's projects, or (development setup) its tools.
QWidget* sectionView(MainWindowOperations& window, const MainScaffoldSlots::Snapshot& snapshot);
// The signed-in user with an organization switch and a logout.
QWidget* settingsContent(MainWindowOperations& window);

} // namespace placeholders

} // namespace corvane::ui
