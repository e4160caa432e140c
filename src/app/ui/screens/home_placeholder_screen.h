#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

// "/home" until the main window is built: the signed-in user and a logout.
// Like the main window, it goes to "/" once nobody is signed in.
class HomePlaceholderScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HomePlaceholderScreen(QWidget* parent = nullptr);

    QPushButton* logoutButton() const { return m_logout; }
    QString shownUser() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> logout(QPointer<HomePlaceholderScreen> screen);
    void rebuild();
    void retranslate();
    void leaveWhenSignedOut();

    session::AuthSessionService& m_session;
    QLabel* m_name;
    QLabel* m_email;
    QPushButton* m_logout;
};

} // namespace corvane::ui
