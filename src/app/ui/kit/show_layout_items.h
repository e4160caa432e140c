#pragma once

class QLayout;

namespace corvane::ui {

// Shows the views of a rebuilt layout now, not with the layout's next turn,
// so that the new part replaces the former one (emptied with clearLayout)
// in the same step; nested layouts the same way.
void showLayoutItems(QLayout* layout);

} // namespace corvane::ui
