#pragma once

#include "fakes/http/answer_gate.h"
#include "fakes/http/fake_http_peer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrlQuery>

namespace corvane::testing {

// A fake OpenID Connect provider on 127.0.0.1: the authorization endpoint
// (PKCE S256 only, redirect to a loopback "/auth/callback"), the token
// endpoint (authorization code with the code verifier checked against the
// challenge, and refresh token) and an end-session page. The tokens it issues
// are JSON Web Tokens with "exp"; the fake backend accepts them as bearers
// until they are revoked.
class FakeSignInProvider final : public QObject {
    Q_OBJECT
public:
    struct Tokens {
        QString idToken;
        QString accessToken;
        QString refreshToken;
    };

    explicit FakeSignInProvider(QObject* parent = nullptr);

    FakeHttpPeer& peer() { return m_peer; }
    QString clientId() const { return QStringLiteral("corvane-desktop"); }
    QString authorizeUrl() const;
    QString tokenUrl() const;
    QString logoutUrl() const;

    // Issues a set of tokens as a completed sign-in would.
    Tokens issueTokens();
    bool isValidBearer(const QString& token) const { return m_validBearers.contains(token); }
    void revoke(const QString& token) { m_validBearers.remove(token); }

    // Lifetime of tokens issued from now on (their "exp").
    void setTokenLifetimeSeconds(qint64 seconds) { m_lifetimeSeconds = seconds; }
    // Without id tokens, token answers carry an access token only.
    void setIssueIdTokens(bool issue) { m_issueIdTokens = issue; }
    // Without refresh tokens, no token answer carries one.
    void setIssueRefreshTokens(bool issue) { m_issueRefreshTokens = issue; }
    // Whether refresh answers carry a new refresh token.
    void setRotateRefreshTokens(bool rotate) { m_rotateRefreshTokens = rotate; }
    // Refresh requests are answered 400 "invalid_grant".
    void setRefuseRefresh(bool refuse) { m_refuseRefresh = refuse; }
    // Refresh answers wait until the gate opens.
    void setRefreshGate(AnswerGate* gate) { m_refreshGate = gate; }
    // With a name set, a valid authorize request first gets a sign-in page,
    // as from a real provider: its one button ("Sign in as " + name) repeats
    // the request with "consent=approve", and only that completes it.
    void setSignInPageName(const QString& name) { m_signInPageName = name; }

    int refreshCount() const { return m_refreshCount; }
    int codeExchangeCount() const { return m_codeExchangeCount; }
    const Tokens& lastIssued() const { return m_lastIssued; }

private:
    struct PendingCode {
        QString challenge;
        QString redirectUri;
    };

    QCoro::Task<net::HttpResponse> authorize(net::HttpRequest request);
    QCoro::Task<net::HttpResponse> token(net::HttpRequest request);
    net::HttpResponse tokenAnswer(const Tokens& tokens) const;
    net::HttpResponse signInPage(const QUrlQuery& query) const;

    FakeHttpPeer m_peer;
    QHash<QString, PendingCode> m_pendingCodes;
    QSet<QString> m_validBearers;
    QSet<QString> m_validRefreshTokens;
    Tokens m_lastIssued;
    qint64 m_lifetimeSeconds = 3600;
    bool m_issueIdTokens = true;
    bool m_issueRefreshTokens = true;
    bool m_rotateRefreshTokens = true;
    bool m_refuseRefresh = false;
    QPointer<AnswerGate> m_refreshGate;
    QString m_signInPageName;
    int m_refreshCount = 0;
    int m_codeExchangeCount = 0;
    int m_serial = 0;
};

} // namespace corvane::testing
