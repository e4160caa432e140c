#pragma once

class QLineEdit;

namespace corvane::ui {

// The filter field of the organization switcher and the quick search: a
// text field with a search glyph in front.
QLineEdit* makeSearchField();

} // namespace corvane::ui
