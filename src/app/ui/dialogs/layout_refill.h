#pragma once

class QLayout;

namespace corvane::ui {

// For views that rebuild parts of themselves from their state.

// Takes every item out of the layout (and its inner layouts); the views go
// hidden at once and are deleted from the event loop, since a click on one
// of them may be what runs now.
void clearLayout(QLayout* layout);
// Shows the views of the layout now, not with the layout's next turn, so
// that a rebuilt part replaces the former one in the same step.
void showLayoutItems(QLayout* layout);

} // namespace corvane::ui
