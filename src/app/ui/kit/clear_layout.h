#pragma once

class QLayout;

namespace corvane::ui {

// Empties a layout that is rebuilt: its views are hidden at once and
// deleted after the event in progress (a click on one of them may be what
// rebuilds it); nested layouts are emptied the same way.
void clearLayout(QLayout* layout);

} // namespace corvane::ui
