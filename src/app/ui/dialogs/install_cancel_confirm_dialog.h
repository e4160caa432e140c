#pragma once

#include "ui/kit/modal_dialog.h"

#include <QCoroTask>

class QPushButton;

namespace corvane::ui {

class IconButton;
class ThemedLabel;

// Asks before an installation (or another long operation) is stopped: a stop
// mark, "Cancel installation of {tool}?", what stopping leaves behind, and
// "Back" (false) beside "Cancel installation" (true). The close icon answers
// false; a click outside gives no answer.
class InstallCancelConfirmDialog final : public ModalDialog {
    Q_OBJECT
public:
    explicit InstallCancelConfirmDialog(QString toolName, QWidget* parent = nullptr);

    QPushButton* backButton() const { return m_back; }
    QPushButton* confirmButton() const { return m_confirm; }
    IconButton* closeIconButton() const { return m_closeIcon; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString m_toolName;
    IconButton* m_closeIcon;
    ThemedLabel* m_title;
    ThemedLabel* m_body;
    QPushButton* m_back;
    QPushButton* m_confirm;
};

// Shows the confirmation over the context view's route stack: true only when
// the user chose to cancel; false when they went back or closed it without
// an answer.
QCoro::Task<bool> confirmInstallCancel(QWidget* context, QString toolName);

} // namespace corvane::ui
