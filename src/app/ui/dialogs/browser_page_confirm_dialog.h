#pragma once

#include "ui/kit/modal_dialog.h"

class QPushButton;

namespace corvane::ui {

// Asks before the main window opens a web page: the title, the body and
// "Cancel" (false) and "Open" (true); a click outside gives no answer.
class BrowserPageConfirmDialog final : public ModalDialog {
    Q_OBJECT
public:
    BrowserPageConfirmDialog(const QString& title, const QString& body, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* openButton() const { return m_open; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QPushButton* m_cancel;
    QPushButton* m_open;
};

} // namespace corvane::ui
