#pragma once

#include "serial_operations.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::core {
class SecureCredentialStore;
}
namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::session {

// Where the session's tokens are kept: the three tokens in the secure
// credential store, one item per key; the session type in the preference
// store. Values that an earlier version of the app left in the preference
// store under the token keys are moved into the secure store once per run,
// before the tokens are first read. The operations on the secure store run
// one after another in the order they were called: a removal asked for
// after a write always lands after it, however long the store takes. An
// operation keeps the store (made with std::make_shared) until it ends: it
// may outlive the session service that asked for it.
class SessionTokenStore final : public std::enable_shared_from_this<SessionTokenStore> {
public:
    static inline const QString accessTokenKey = QStringLiteral("corvane_access_token");
    static inline const QString refreshTokenKey = QStringLiteral("corvane_refresh_token");
    static inline const QString idTokenKey = QStringLiteral("corvane_oidc_id_token");
    static inline const QString sessionTypeKey = QStringLiteral("corvane_session_type");

    SessionTokenStore(platform::PreferenceStore& preferences, std::shared_ptr<core::SecureCredentialStore> secure);
    Q_DISABLE_COPY_MOVE(SessionTokenStore)

    // Reads one token item, after the move of old preference values. Raises
    // the secure store's error.
    QCoro::Task<std::optional<QString>> readToken(QString key);
    QCoro::Task<> writeToken(QString key, QString value);
    // Removes the three token items and the session type (and token values
    // an earlier version left in the preferences).
    QCoro::Task<> removeAll();

    std::optional<QString> sessionType() const;
    void setSessionType(const QString& type);

private:
    QCoro::Task<> moveLegacyPreferenceTokens();

    platform::PreferenceStore& m_preferences;
    std::shared_ptr<core::SecureCredentialStore> m_secure;
    SerialOperations m_turns;
    bool m_legacyMoved = false;
};

} // namespace corvane::session
