#pragma once

#include <QPushButton>

namespace corvane::ui {

// An outlined button of the page header's height with a help glyph and its
// label.
class ShellUtilityButton final : public QPushButton {
    Q_OBJECT
public:
    explicit ShellUtilityButton(const QString& label, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyIcon();
};

} // namespace corvane::ui
