#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

class AuthErrorBanner;
class CircularSpinner;
class IconView;

// The sign-in screen ("/"). It keeps no state of its own: on every change of
// the session it shows what the session holds. Signed out: the brand, a
// welcome, the last error and the sign-in button, which starts the browser
// sign-in and waits disabled while it runs. Signed in: a spinner, and on to
// "/home" as soon as this screen is the current route.
class AuthScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr char signInButtonId[] = "local-auth-sign-in";

    explicit AuthScreen(session::AuthSessionService& session, QWidget* parent = nullptr);

    QPushButton* signInButton() const { return m_signIn; }
    AuthErrorBanner* errorBanner() const { return m_banner; }
    bool showsSignedInPage() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void retranslate();
    void applyButtonColors();
    void forwardWhenCurrent();
    void startSignIn();

    session::AuthSessionService& m_session;
    QStackedLayout* m_pages;
    QWidget* m_signInPage;
    QWidget* m_signedInPage;
    QLabel* m_title;
    QLabel* m_subtitle;
    AuthErrorBanner* m_banner;
    QPushButton* m_signIn;
    QLabel* m_signInLabel;
    IconView* m_signInIcon;
    CircularSpinner* m_signInSpinner;
    bool m_forwardScheduled = false;
};

} // namespace corvane::ui
