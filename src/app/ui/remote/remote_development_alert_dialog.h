#pragma once

#include "ui/kit/modal_dialog.h"

class QPushButton;

namespace corvane::ui {

class ThemedLabel;

// A notice that needs an answer before the operation goes on: a title, a
// message and one button that closes it.
class RemoteDevelopmentAlertDialog final : public ModalDialog {
    Q_OBJECT
public:
    RemoteDevelopmentAlertDialog(
        const QString& title, const QString& message, const QString& buttonLabel, QWidget* parent = nullptr);

    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* messageLabel() const { return m_message; }
    QPushButton* button() const { return m_button; }

private:
    ThemedLabel* m_title;
    ThemedLabel* m_message;
    QPushButton* m_button;
};

} // namespace corvane::ui
