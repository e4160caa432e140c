#pragma once

class QPushButton;

namespace corvane::ui {

// The three kinds of button of the theme: filled (primary, white text),
// outlined (surface fill and a border) and text buttons (primary text).
enum class ButtonVariant { filled, outlined, text };

void setButtonVariant(QPushButton* button, ButtonVariant variant);

} // namespace corvane::ui
