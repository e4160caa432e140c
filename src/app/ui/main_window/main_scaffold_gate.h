#pragma once

#include <QObject>

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

// What the main window shows before its shell: the session gate (restored,
// signed in) and the first-run tool-check gate. changed() comes only when
// what it shows can change: a new (restored, signed in) pair or a new
// tool-check flag; other session notifications (loading, errors,
// organizations, projects) pass it by.
class MainScaffoldGate final : public QObject {
    Q_OBJECT
public:
    enum class View {
        loading, // the session is not restored yet
        leavingForSignIn, // restored, nobody signed in: the loading body until "/" replaces the window
        toolCheck, // signed in, the first-run tool check is due
        shell, // signed in
    };

    explicit MainScaffoldGate(session::AuthSessionService& session, QObject* parent = nullptr);

    View view() const;
    bool isRestored() const { return m_restored; }
    bool isSignedIn() const { return m_signedIn; }

    bool toolCheckRequired() const { return m_toolCheckRequired; }
    void setToolCheckRequired(bool required);

Q_SIGNALS:
    void changed();
    // The (restored, signed in) pair changed; signedIn is its new value.
    void sessionPairChanged(bool signedIn);

private:
    void handleSessionChanged();

    session::AuthSessionService& m_session;
    bool m_restored = false;
    bool m_signedIn = false;
    bool m_toolCheckRequired = false;
};

} // namespace corvane::ui
