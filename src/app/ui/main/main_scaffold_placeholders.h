#pragma once

#include "main_scaffold_slots.h"

namespace corvane::ui {

// Plain views that hold the places of MainScaffoldSlots until their own
// views are built. They show what the window has, nothing more.
namespace placeholders {

// The snapshot's projects.
QWidget* sectionView(MainWindowOperations& window, const MainScaffoldSlots::Snapshot& snapshot);

} // namespace placeholders

} // namespace corvane::ui
