#pragma once

#include "settings_content.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;

namespace corvane::ui {

class IconButton;

// The settings on a page of their own ("/settings"): a title bar with
// "Settings" (and a back button when a screen lies below) above the
// settings content. Its logout signs out, opens the provider's logout page
// and leaves only the sign-in screen on the route stack.
class SettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(SettingsContent::Services services, QWidget* parent = nullptr);

    SettingsContent* content() const { return m_content; }
    QLabel* title() const { return m_title; }
    IconButton* backButton() const { return m_back; }

    QCoro::Task<> logout();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    session::AuthSessionService& m_session;
    QLabel* m_title;
    IconButton* m_back;
    SettingsContent* m_content;
};

} // namespace corvane::ui
