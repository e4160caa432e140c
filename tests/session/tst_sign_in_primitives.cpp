// The pieces of the sign-in that need no peer: the PKCE pair, the random
// texts, the bearer token's claims and the check of the provider's URLs.

#include "session/jwt_claims.h"
#include "session/oidc_client_config.h"
#include "session/pkce.h"
#include "support/test_environment.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QSet>
#include <QtTest>

using namespace corvane::session;

namespace {

// Tokens are put together here by hand, so that each claim can be set to a wanted value, and are
// then given to JwtClaims. The other slots call Pkce and OidcClientConfig directly with literals
// or freshly drawn texts. Nothing is kept between slots; the one shared value is the constant
// refreshNow, which both builds the expiring tokens and judges them. Claims that cannot be read
// are expected to come back as an empty optional or false, not as an exception.
QString jwtWithPayload(const QByteArray& payloadJson)
{
    // JWT parts use the URL alphabet and carry no padding, so the reader under test has to cope
    // without the trailing equals signs.
    const auto part = [](const QByteArray& bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"none"})") + QLatin1Char('.') + part(payloadJson) + QStringLiteral(".sig");
}

// The moment the refresh rows are judged at: a fixed one, so that the time
// between making a token and judging it (and the clock's fraction of a
// second) does not move a row across the margin.
const QDateTime refreshNow = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

// The expiry counts from refreshNow, not from the clock: 299 gives exp 1800000299, and -10 gives a
// token that ran out ten seconds before.
QString jwtExpiringIn(qint64 seconds)
{
    return jwtWithPayload(
        QByteArray(R"({"exp":)") + QByteArray::number(refreshNow.toSecsSinceEpoch() + seconds) + "}");
}

} // namespace

class TestSignInPrimitives : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codeChallengeIsBase64UrlOfSha256()
    {
        // The example pair of RFC 7636, appendix B.
        QCOMPARE(Pkce::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
            QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
        const QString verifier = Pkce::generateRandomString(Pkce::verifierLength);
        const QString challenge = Pkce::codeChallenge(verifier);
        // A SHA-256 digest has 32 bytes, which Base64 writes as 44 characters with one equals sign
        // at the end; without it 43 remain.
        QCOMPARE(challenge.size(), 43);
        QVERIFY(!challenge.contains(QLatin1Char('=')));
        // Decoding the challenge and hashing the verifier separately checks a fresh pair, not just
        // the published example.
        QCOMPARE(QByteArray::fromBase64(challenge.toLatin1(), QByteArray::Base64UrlEncoding),
            QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
    }

    void randomTextsUseTheUnreservedCharacters()
    {
        // 26 small letters, 26 capitals, 10 digits and 4 signs make the 66 characters counted at
        // the end.
        const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~");
        QCOMPARE(Pkce::generateRandomString(Pkce::verifierLength).size(), 64);
        QCOMPARE(Pkce::generateRandomString(Pkce::stateLength).size(), 32);
        QSet<QChar> seen;
        QSet<QString> states;
        // Each state has 32 characters, so 200 rounds give the 6,400 draws. The same loop shows
        // that states do not repeat; with 66 to the power of 32 possible texts, a chance repeat is
        // out of the question.
        for (int i = 0; i < 200; ++i) {
            const QString state = Pkce::generateRandomString(Pkce::stateLength);
            states.insert(state);
            for (const QChar c : state) {
                QVERIFY2(alphabet.contains(c), qPrintable(state));
                seen.insert(c);
            }
        }
        QCOMPARE(states.size(), 200);
        // 6,400 draws reach every one of the 66 characters.
        QCOMPARE(seen.size(), 66);
    }

    // The three payloads in the loop have 7, 8 and 9 bytes. Encoded, they would need two, one and
    // no padding characters, so every padding case is read.
    void tokenClaims()
    {
        QCOMPARE(
            JwtClaims::payload(jwtWithPayload(R"({"a":1})")), std::optional<QJsonObject>(QJsonObject { { "a", 1 } }));
        // Payloads whose length needs padding read without it.
        for (const QByteArray& payload :
            { QByteArray(R"({"b":1})"), QByteArray(R"({"bb":1})"), QByteArray(R"({"bbb":1})") })
            QVERIFY(JwtClaims::payload(jwtWithPayload(payload)).has_value());
        // A token with no dots, a middle part that is not Base64 and a payload that is a list each
        // give an empty optional, so callers need no exception handling for foreign tokens.
        QCOMPARE(JwtClaims::payload(QStringLiteral("no-dots")), std::nullopt);
        QCOMPARE(JwtClaims::payload(QStringLiteral("a.!!!.c")), std::nullopt);
        QCOMPARE(JwtClaims::payload(jwtWithPayload("[1]")), std::nullopt);

        // The claim counts only as the JSON value true. The text "true" and the number 1 do not,
        // and an empty token has no claims.
        QVERIFY(JwtClaims::hasCorvaneSession(jwtWithPayload(R"({"corvaneSession":true})")));
        QVERIFY(!JwtClaims::hasCorvaneSession(jwtWithPayload(R"({"corvaneSession":"true"})")));
        QVERIFY(!JwtClaims::hasCorvaneSession(jwtWithPayload(R"({"corvaneSession":1})")));
        QVERIFY(!JwtClaims::hasCorvaneSession(QString()));

        QCOMPARE(JwtClaims::expiry(jwtWithPayload(R"({"exp":1700000000})")),
            std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)));
        // An expiry must be a whole JSON number: a text with the same digits and a fraction both
        // count as no expiry.
        QCOMPARE(JwtClaims::expiry(jwtWithPayload(R"({"exp":"1700000000"})")), std::nullopt);
        QCOMPARE(JwtClaims::expiry(jwtWithPayload(R"({"exp":1.5})")), std::nullopt);
    }

    // The margin lies between the first two rows: 299 seconds left asks for a refresh and 301 does
    // not, while exactly 300 is not pinned down. A token whose expiry cannot be read is never
    // refreshed on this ground.
    void refreshMargin_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("refresh");
        QTest::newRow("299 s ahead") << jwtExpiringIn(299) << true;
        QTest::newRow("301 s ahead") << jwtExpiringIn(301) << false;
        QTest::newRow("expired") << jwtExpiringIn(-10) << true;
        QTest::newRow("no exp") << jwtWithPayload(R"({"sub":"x"})") << false;
        QTest::newRow("not a JWT") << QStringLiteral("opaque-token") << false;
    }

    void refreshMargin()
    {
        QFETCH(QString, token);
        QFETCH(bool, refresh);
        QCOMPARE(JwtClaims::shouldRefresh(token, refreshNow), refresh);
    }

    // The scheme decides first: https is accepted for a remote host, http for loopback hosts
    // alone, and other schemes or no scheme are refused.
    void providerEndpoints_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("https") << "https://login.example.test/application/o/authorize/" << true;
        QTest::newRow("https with query") << "https://login.example.test/end?x=1" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:9000/token" << true;
        // The whole 127 range counts as loopback, not just 127.0.0.1.
        QTest::newRow("http loopback range") << "http://127.8.0.1/token" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:9000/token" << true;
        QTest::newRow("http localhost") << "http://localhost:9000/token" << true;
        QTest::newRow("http remote") << "http://login.example.test/token" << false;
        // A private network address is still another machine, so plain http to it is refused like
        // any remote host.
        QTest::newRow("http private address") << "http://192.168.1.10/token" << false;
        QTest::newRow("other scheme") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "/application/o/token/" << false;
        QTest::newRow("empty") << "" << false;
    }

    void providerEndpoints()
    {
        QFETCH(QString, url);
        QFETCH(bool, trusted);
        // Strict parsing makes a malformed URL invalid instead of quietly repairing it before the
        // check sees it.
        QCOMPARE(OidcClientConfig::isTrustedEndpoint(QUrl(url, QUrl::StrictMode)), trusted);
    }

    void providerConfigDefaults()
    {
        // Only clientId is given, so this shows what absent members become: the scope gets its
        // four-part default and the URL stays an empty text. A given scope, as below, replaces the
        // default and is not added to it.
        const OidcClientConfig config = OidcClientConfig::fromJson(QJsonObject { { "clientId", "c" } });
        QCOMPARE(config.clientId, QStringLiteral("c"));
        QCOMPARE(config.scope, QStringLiteral("openid profile email offline_access"));
        QCOMPARE(config.authorizeUrl, QString());
        QCOMPARE(OidcClientConfig::fromJson(QJsonObject { { "scope", "openid" } }).scope, QStringLiteral("openid"));
    }
};

CORVANE_TEST_MAIN(TestSignInPrimitives)
#include "tst_sign_in_primitives.moc"
