#pragma once

#include "ui/kit/icon_button.h"

#include <functional>

namespace corvane::ui {

// The close button of the tool dialogs: a close glyph in the secondary text
// colour, "Close" as its tooltip, 36 x 36 px; pressing it runs its action.
class DialogCloseIconButton final : public IconButton {
    Q_OBJECT
public:
    explicit DialogCloseIconButton(std::function<void()> action, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
};

} // namespace corvane::ui
