/*
 * Plays the provider's side of a sign-in: an authorize request yields a one-time code, and the
 * token endpoint trades that code, or later a refresh token, for new tokens. authorize() stores
 * the code's challenge and redirect URI in m_pendingCodes, where token() checks both.
 * issueTokens() makes the tokens and enters them in the sets of valid ones. The switches are read
 * at each request, so a test can change them in between.
 */
#include "fake_sign_in_provider.h"

#include "fake_jwt.h"
#include "fakes/http/answer_gate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QUrlQuery>

namespace corvane::testing {

namespace {

const QString kAuthorizePath = QStringLiteral("/application/o/authorize/");
const QString kTokenPath = QStringLiteral("/application/o/token/");
const QString kLogoutPath = QStringLiteral("/application/o/corvane/end-session/");

net::HttpResponse oauthError(const QString& error)
{
    return net::HttpResponse::json(400, QJsonDocument(QJsonObject { { "error", error } }));
}

// A SHA-256 hash is 32 bytes, which gives 43 characters here and would give 44 with padding.
// token() compares the text exactly with the client's challenge, so the padding must stay off.
QString s256(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// QUrlQuery leaves a plus as it is, so it is turned into %20 before parsing. A real plus arrives
// as %2B and is kept: a+b%2Bc is read as "a b+c".
QUrlQuery formOf(const net::HttpRequest& request)
{
    // application/x-www-form-urlencoded: "+" is a blank.
    return QUrlQuery(QString::fromLatin1(QByteArray(request.body).replace('+', "%20")));
}

} // namespace

FakeSignInProvider::FakeSignInProvider(QObject* parent)
    : QObject(parent)
{
    m_peer.route("GET", kAuthorizePath, [this](net::HttpRequest request) { return authorize(std::move(request)); });
    m_peer.route("POST", kTokenPath, [this](net::HttpRequest request) { return token(std::move(request)); });
    m_peer.reply("GET", kLogoutPath, net::HttpResponse::html(200, QStringLiteral("<p>Signed out</p>")));
}

QString FakeSignInProvider::authorizeUrl() const
{
    return m_peer.url(kAuthorizePath).toString();
}

QString FakeSignInProvider::tokenUrl() const
{
    return m_peer.url(kTokenPath).toString();
}

QString FakeSignInProvider::logoutUrl() const
{
    return m_peer.url(kLogoutPath).toString();
}

FakeSignInProvider::Tokens FakeSignInProvider::issueTokens()
{
    // Codes and tokens share this counter: a first sign-in gets code-1 and then tokens with the id
    // t2. The id keeps tokens issued within one second different, so that revoking one leaves the
    // others valid.
    ++m_serial;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject common { { "iss", m_peer.baseUrl().toString() }, { "sub", "user-1" }, { "iat", now },
        { "exp", now + m_lifetimeSeconds }, { "jti", QStringLiteral("t%1").arg(m_serial) } };
    Tokens tokens;
    QJsonObject access = common;
    access.insert("scope", "openid profile email offline_access");
    tokens.accessToken = makeFakeJwt(access);
    if (m_issueIdTokens) {
        QJsonObject id = common;
        id.insert("aud", clientId());
        id.insert("email", "dev@example.test");
        tokens.idToken = makeFakeJwt(id);
        m_validBearers.insert(tokens.idToken);
    }
    tokens.refreshToken = QStringLiteral("refresh-%1-%2").arg(m_serial).arg(now);
    m_validBearers.insert(tokens.accessToken);
    m_validRefreshTokens.insert(tokens.refreshToken);
    m_lastIssued = tokens;
    return tokens;
}

net::HttpResponse FakeSignInProvider::tokenAnswer(const Tokens& tokens) const
{
    QJsonObject answer { { "access_token", tokens.accessToken }, { "token_type", "Bearer" },
        { "expires_in", m_lifetimeSeconds } };
    if (!tokens.idToken.isEmpty())
        answer.insert("id_token", tokens.idToken);
    if (!tokens.refreshToken.isEmpty() && m_issueRefreshTokens)
        answer.insert("refresh_token", tokens.refreshToken);
    return net::HttpResponse::json(200, QJsonDocument(answer));
}

QCoro::Task<net::HttpResponse> FakeSignInProvider::authorize(net::HttpRequest request)
{
    const QUrlQuery& query = request.query;
    const QString redirectUri = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
    const QUrl redirect(redirectUri);
    // Any port is accepted, but the host must be the literal address, so localhost is refused.
    // Errors are answered here with 400 and not sent to the redirect URI.
    if (query.queryItemValue("client_id", QUrl::FullyDecoded) != clientId()
        || query.queryItemValue("response_type") != QLatin1String("code")
        || query.queryItemValue("code_challenge_method") != QLatin1String("S256")
        || query.queryItemValue("code_challenge").isEmpty() || redirect.scheme() != QLatin1String("http")
        || redirect.host() != QLatin1String("127.0.0.1") || redirect.path() != QLatin1String("/auth/callback"))
        co_return oauthError(QStringLiteral("invalid_request"));

    if (!m_signInPageName.isEmpty() && query.queryItemValue("consent") != QLatin1String("approve"))
        co_return signInPage(query);

    const QString code = QStringLiteral("code-%1").arg(++m_serial);
    m_pendingCodes.insert(code, { query.queryItemValue("code_challenge", QUrl::FullyDecoded), redirectUri });
    QUrl target = redirect;
    QUrlQuery callback;
    callback.addQueryItem("code", code);
    // addQueryItem() expects encoded text, so the decoded state is encoded again. Without this, a
    // state of a&b would end at the ampersand; now it goes out as a%26b and reaches the app whole.
    callback.addQueryItem(
        "state", QString::fromLatin1(QUrl::toPercentEncoding(query.queryItemValue("state", QUrl::FullyDecoded))));
    target.setQuery(callback);
    net::HttpResponse found { 302, { { "Location", target.toEncoded() } }, {} };
    co_return found;
}

// A form sent with GET replaces the query of its action URL, so each parameter of the request
// travels as a hidden field.
net::HttpResponse FakeSignInProvider::signInPage(const QUrlQuery& query) const
{
    // The button sends the same request again, now with the consent.
    QString fields;
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("consent"))
            continue;
        fields += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
                      .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    }
    fields += QStringLiteral("<input type=\"hidden\" name=\"consent\" value=\"approve\">\n");
    // The four values go in with one arg() call, which does not look for markers inside inserted
    // text; a state containing %2 therefore stays as it is.
    const QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Sign in</title></head>\n"
        "<body style=\"font-family:sans-serif;display:flex;justify-content:center;padding-top:80px;\">\n"
        "<form method=\"get\" action=\"%1\" style=\"border:1px solid #ccc;border-radius:8px;padding:32px;\">\n"
        "<h2>Sign in to Corvane</h2>\n<p>%2 asks to sign in.</p>\n%3"
        "<button type=\"submit\" style=\"font-size:16px;padding:10px 20px;\">Sign in as %4</button>\n"
        "</form></body></html>\n")
                             .arg(kAuthorizePath, clientId().toHtmlEscaped(), fields, m_signInPageName.toHtmlEscaped());
    return net::HttpResponse::html(200, page);
}

QCoro::Task<net::HttpResponse> FakeSignInProvider::token(net::HttpRequest request)
{
    if (!request.header("Content-Type").startsWith("application/x-www-form-urlencoded")
        || !request.header("Authorization").isEmpty())
        co_return oauthError(QStringLiteral("invalid_request"));
    const QUrlQuery form = formOf(request);
    const QString grantType = form.queryItemValue("grant_type", QUrl::FullyDecoded);
    if (form.queryItemValue("client_id", QUrl::FullyDecoded) != clientId())
        co_return oauthError(QStringLiteral("invalid_client"));

    if (grantType == QLatin1String("authorization_code")) {
        ++m_codeExchangeCount;
        const QString code = form.queryItemValue("code", QUrl::FullyDecoded);
        const auto pending = m_pendingCodes.constFind(code);
        // A failed check leaves the code pending, so a corrected request can still use it. Success
        // removes it, and a second exchange with the same code gets invalid_grant.
        if (pending == m_pendingCodes.constEnd()
            || pending->redirectUri != form.queryItemValue("redirect_uri", QUrl::FullyDecoded)
            || pending->challenge != s256(form.queryItemValue("code_verifier", QUrl::FullyDecoded)))
            co_return oauthError(QStringLiteral("invalid_grant"));
        m_pendingCodes.remove(code);
        co_return tokenAnswer(issueTokens());
    }

    if (grantType == QLatin1String("refresh_token")) {
        // Counted before the gate, so a test can see that the request has arrived while its answer
        // is held.
        ++m_refreshCount;
        if (m_refreshGate)
            co_await m_refreshGate->wait();
        const QString refresh = form.queryItemValue("refresh_token", QUrl::FullyDecoded);
        // Read after the wait: setRefuseRefresh() still takes effect on a held request, and when
        // two held requests carry the same token, rotation lets only the first of them through.
        if (m_refuseRefresh || !m_validRefreshTokens.contains(refresh))
            co_return oauthError(QStringLiteral("invalid_grant"));
        Tokens tokens = issueTokens();
        // issueTokens() has made a new refresh token in either case. With rotation the old one is
        // spent; without it the new one is withdrawn and left out of the answer, and the client
        // goes on with the old one.
        if (m_rotateRefreshTokens) {
            m_validRefreshTokens.remove(refresh);
        } else {
            m_validRefreshTokens.remove(tokens.refreshToken);
            tokens.refreshToken.clear();
        }
        co_return tokenAnswer(tokens);
    }
    co_return oauthError(QStringLiteral("unsupported_grant_type"));
}

} // namespace corvane::testing

#include "moc_fake_sign_in_provider.cpp"
