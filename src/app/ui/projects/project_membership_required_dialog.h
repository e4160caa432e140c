#pragma once

#include "ui/kit/modal_dialog.h"

class QPushButton;

namespace corvane::ui {

class IconButton;
class ThemedLabel;

// Before a clone: the user sees the project (as an organization
// administrator) but is not a member of it. "Open project in the web" gives
// true, "Cancel" and the close icon false; a click outside gives no answer.
class ProjectMembershipRequiredDialog final : public ModalDialog {
    Q_OBJECT
public:
    explicit ProjectMembershipRequiredDialog(const QString& projectName, QWidget* parent = nullptr);

    QPushButton* openButton() const { return m_open; }
    QPushButton* cancelButton() const { return m_cancel; }
    IconButton* closeButton() const { return m_close; }
    QString body() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QString m_projectName;
    IconButton* m_close;
    ThemedLabel* m_title;
    ThemedLabel* m_body;
    QPushButton* m_open;
    QPushButton* m_cancel;
};

} // namespace corvane::ui
