#pragma once

class QWidget;

namespace corvane::ui {

// The page transition of the route stack: the new page fades in through an
// ease-out curve; nothing slides.
class FadeTransition final {
public:
    FadeTransition() = delete;

    // Fades the widget in over the given time; 0 or less shows it at once.
    static void fadeIn(QWidget* widget, int milliseconds);
};

} // namespace corvane::ui
