#pragma once

#include "ui/kit/modal_dialog.h"

class QPushButton;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

// Asks before a tool is removed: "Uninstall {tool}?", the warning that it
// cannot be undone from here, "Cancel" (false) and "Uninstall" (true, in
// the warning colour). A click outside gives no answer, which counts as
// false.
class ToolUninstallConfirmDialog final : public ModalDialog {
    Q_OBJECT
public:
    ToolUninstallConfirmDialog(const l10n::AppLocalizations& texts, const QString& toolName, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* uninstallButton() const { return m_uninstall; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyWarningColour();

    QPushButton* m_cancel;
    QPushButton* m_uninstall;
};

} // namespace corvane::ui
