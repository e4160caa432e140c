/*
 * Reduces the session and the tool-check flag to the one view the window should show. It keeps its
 * own copy of the session's two flags, so that a session notification can be compared with the
 * last known pair and dropped when neither differs. The tool-check flag affects the view only
 * while someone is signed in.
 */
#include "main_scaffold_gate.h"

#include "session/auth_session_service.h"

namespace corvane::ui {

MainScaffoldGate::MainScaffoldGate(session::AuthSessionService& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_restored(session.isInitialized())
    , m_signedIn(session.isSignedIn())
{
    connect(&m_session, &session::AuthSessionService::changed, this, &MainScaffoldGate::handleSessionChanged);
}

MainScaffoldGate::View MainScaffoldGate::view() const
{
    if (m_restored && m_signedIn)
        return m_toolCheckRequired ? View::toolCheck : View::shell;
    if (m_restored)
        return View::leavingForSignIn;
    return View::loading;
}

void MainScaffoldGate::setToolCheckRequired(bool required)
{
    if (m_toolCheckRequired == required)
        return;
    m_toolCheckRequired = required;
    Q_EMIT changed();
}

void MainScaffoldGate::handleSessionChanged()
{
    const bool restored = m_session.isInitialized();
    const bool signedIn = m_session.isSignedIn();
    if (restored == m_restored && signedIn == m_signedIn)
        return;
    m_restored = restored;
    m_signedIn = signedIn;
    // Both fields are stored before the signals, so slots that call view() see the new pair.
    // changed() goes first, which lets the window rebuild before the state reacts to the sign-in.
    Q_EMIT changed();
    Q_EMIT sessionPairChanged(signedIn);
}

} // namespace corvane::ui

#include "moc_main_scaffold_gate.cpp"
