#pragma once

#include "brew_install_consent.h"

#include "ui/kit/modal_dialog.h"

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;

namespace corvane::workspace {
class HomebrewShell;
}

namespace corvane::ui {

class IconButton;
class RoundedBox;
class ThemedLabel;

// Asks before Homebrew is installed, because its installer needs
// administrator rights: the title, what will happen, the install command as
// selectable monospace text, and "Cancel", "Install manually" and "Continue
// with administrator rights". A click outside gives no answer.
//
// The command shown is the one the app runs: the one "Install manually"
// types into the Terminal, whose installer download the administrator
// install runs as well (HomebrewShell).
class BrewInstallConfirmDialog final : public ModalDialog {
    Q_OBJECT
public:
    explicit BrewInstallConfirmDialog(QString installCommand, QWidget* parent = nullptr);

    QString installCommand() const;
    QLabel* commandLabel() const { return m_command; }
    IconButton* closeIconButton() const { return m_closeIcon; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* manualButton() const { return m_manual; }
    QPushButton* proceedButton() const { return m_proceed; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void applyColors();

    IconButton* m_closeIcon;
    ThemedLabel* m_title;
    ThemedLabel* m_body;
    RoundedBox* m_commandBox;
    QLabel* m_command;
    QPushButton* m_cancel;
    QPushButton* m_manual;
    QPushButton* m_proceed;
};

// Shows the consent over the context view's route stack with the command of
// that Homebrew set-up; none after a click outside.
QCoro::Task<std::optional<BrewInstallConsent>> showBrewInstallConfirmDialog(
    QWidget* context, const workspace::HomebrewShell& homebrew);

} // namespace corvane::ui
