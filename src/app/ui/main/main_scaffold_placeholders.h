#pragma once

#include "main_scaffold_slots.h"

namespace corvane::ui {

// Plain views that hold the places of MainScaffoldSlots until their own
// views are built. They show what the window has, nothing more.
namespace placeholders {

// The snapshot's projects.
QWidget* sectionView(MainWindowOperations& window, const MainScaffoldSlots::Snapshot& snapshot);
// The signed-in user with an organization switch and a logout.
QWidget* settingsContent(MainWindowOperations& window);

} // namespace placeholders

} // namespace corvane::ui
