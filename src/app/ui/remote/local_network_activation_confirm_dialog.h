#pragma once

#include "ui/kit/modal_dialog.h"

class QPushButton;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class IconButton;
class ThemedLabel;

// Asks before remote development is switched on for the local network:
// "Enable" gives true, the close button false, a tap beside it no result
// (which the section counts as false). At most 440 px wide.
class LocalNetworkActivationConfirmDialog final : public ModalDialog {
    Q_OBJECT
public:
    static constexpr int widthLimit = 440;

    explicit LocalNetworkActivationConfirmDialog(const l10n::AppLocalizations& texts, QWidget* parent = nullptr);

    IconButton* closeButton() const { return m_close; }
    QPushButton* enableButton() const { return m_enable; }
    ThemedLabel* titleLabel() const { return m_title; }

private:
    IconButton* m_close;
    ThemedLabel* m_title;
    QPushButton* m_enable;
};

} // namespace corvane::ui
