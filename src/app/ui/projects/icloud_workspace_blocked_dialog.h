#pragma once

#include "ui/kit/modal_dialog.h"

class QPushButton;

namespace corvane::ui {

class IconButton;
class ThemedLabel;

// Before a clone: the workspace folder lies in the cloud-synced documents
// area. "Open settings" gives true, "Cancel" and the close icon false; a
// click outside gives no answer.
class ICloudWorkspaceBlockedDialog final : public ModalDialog {
    Q_OBJECT
public:
    explicit ICloudWorkspaceBlockedDialog(QWidget* parent = nullptr);

    QPushButton* settingsButton() const { return m_settings; }
    QPushButton* cancelButton() const { return m_cancel; }
    IconButton* closeButton() const { return m_close; }

protected:
    void changeEvent(QEvent* event) override;

private:
    ThemedLabel* m_title;
    IconButton* m_close;
    ThemedLabel* m_body;
    QPushButton* m_cancel;
    QPushButton* m_settings;
};

} // namespace corvane::ui
