/*
 * Checks how build settings are read, turned into links and combined with a workspace's context
 * URL. The settings under test are a process-wide override: init() installs the values of
 * deployment() and cleanup() takes them away, while tests that need a bad value install their own
 * changed copy in between. The two data-driven tests run once for each row, and failures are
 * expected as StateError with an exact message.
 */
#include "core/app_exception.h"
#include "core/build_settings.h"
#include "core/service_links.h"
#include "core/workspace_backend_url.h"
#include "support/test_environment.h"
#include "tricky_build_value.h"

#include <QtTest>

using namespace corvane::core;

namespace {

// The values are untidy on purpose: blanks around the frontend URL and one or two trailing slashes
// elsewhere, so the readers have something to trim. vsixUrl is left unset.
BuildSettings deployment()
{
    BuildSettings settings;
    settings.set(BuildSettings::homepageBaseUrl, QStringLiteral("https://www.example.test/"))
        .set(BuildSettings::frontendUrl, QStringLiteral(" https://app.example.test "))
        .set(BuildSettings::gitApiBaseUrl, QStringLiteral("https://git.example.test/api/v4//"))
        .set(BuildSettings::gatewayLocalPort, QStringLiteral("3005"))
        .setApiBaseUrl(QStringLiteral("https://api.example.test"))
        .setRetiredApiHosts({ QStringLiteral("old.test"), QStringLiteral("api.old.test") });
    return settings;
}

} // namespace

class TestBuildSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so an override installed by
    // one case does not reach the next.
    void init() { BuildSettings::overrideForTesting(deployment()); }
    void cleanup() { BuildSettings::overrideForTesting(std::nullopt); }

    void readers()
    {
        // The blanks around the configured value are trimmed.
        QCOMPARE(requireEnvString(BuildSettings::frontendUrl), QStringLiteral("https://app.example.test"));
        QCOMPARE(requireEnvUrl(BuildSettings::homepageBaseUrl), QStringLiteral("https://www.example.test"));
        // Only one trailing slash goes.
        QCOMPARE(requireEnvUrl(BuildSettings::gitApiBaseUrl), QStringLiteral("https://git.example.test/api/v4/"));
        // Called without a key, the reader returns the gateway port set in deployment().
        QCOMPARE(requireEnvInt(), 3005);
        QCOMPARE(optionalEnvString(), std::nullopt);
    }

    void unsetValuesRaise_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("not-configured") << "not-configured";
    }
    void unsetValuesRaise()
    {
        QFETCH(QString, value);
        BuildSettings settings = deployment();
        // Both keys get the same unusable value, to show the two outcomes: the link built on
        // frontendUrl raises, while the optional reader gives nullopt. The rest of the deployment
        // stays valid, so the error can only concern the key it names.
        settings.set(BuildSettings::frontendUrl, value).set(BuildSettings::vsixUrl, value);
        BuildSettings::overrideForTesting(settings);
        try {
            CorvaneFrontendUrl::settingsUri();
            // Reached only when nothing was thrown; without it, a missing exception would pass
            // unnoticed.
            QFAIL("expected a StateError");
        } catch (const StateError& error) {
            QCOMPARE(error.message(), QStringLiteral("Required env FRONTEND_URL is not configured."));
        }
        QCOMPARE(optionalEnvString(), std::nullopt);
        // A key that was never set raises the same type of error as one with a blank value.
        QVERIFY_THROWS_EXCEPTION(StateError, requireEnvString(QStringLiteral("NO_SUCH_KEY")));
    }

    void portMustBeAnInteger()
    {
        BuildSettings settings = deployment();
        // Starts with digits, so a parser that stopped at the first other character would return
        // 30 and miss the error.
        settings.set(BuildSettings::gatewayLocalPort, QStringLiteral("30a5"));
        BuildSettings::overrideForTesting(settings);
        try {
            requireEnvInt();
            QFAIL("expected a StateError");
        } catch (const StateError& error) {
            QCOMPARE(error.message(),
                QStringLiteral("Required env REMOTE_DEVELOPMENT_GATEWAY_LOCAL_PORT must be an integer."));
        }
    }

    void links()
    {
        QCOMPARE(corvaneLocalClientVersionManifestUri().toString(),
            QStringLiteral("https://www.example.test/local-client-version.json"));
        QCOMPARE(corvaneCvCliVersionManifestUri().toString(),
            QStringLiteral("https://www.example.test/cv-cli-version.json"));
        // Only the language of the locale counts: Austrian German leads to the "de" pages.
        QCOMPARE(corvaneDocsUrl(QLocale(QLocale::German, QLocale::Austria)),
            QStringLiteral("https://www.example.test/de/docs/"));
        // A language other than German falls back to the "en" pages, as French does here.
        QCOMPARE(corvaneSupportUrl(QLocale(QLocale::French)), QStringLiteral("https://www.example.test/en/support/"));
        QCOMPARE(
            corvaneSetupAppUrl(QLocale(QLocale::English)), QStringLiteral("https://www.example.test/en/downloads/"));
        // The base link ends in a slash although the configured value has none.
        QCOMPARE(CorvaneFrontendUrl::baseUri().toString(), QStringLiteral("https://app.example.test/"));
        QCOMPARE(CorvaneFrontendUrl::wikiUri().toString(), QStringLiteral("https://app.example.test/wiki"));
        QCOMPARE(CorvaneFrontendUrl::projectsCreateUri().toString(),
            QStringLiteral("https://app.example.test/projects/new/wizard"));
        // Blanks around the id are dropped before it goes into the path.
        QCOMPARE(CorvaneFrontendUrl::projectEditUri(QStringLiteral(" p1 ")).toString(),
            QStringLiteral("https://app.example.test/projects/p1/edit"));
        // An id cannot leave its path segment.
        QCOMPARE(CorvaneFrontendUrl::projectEditUri(QStringLiteral("../admin?x#y")).toString(QUrl::FullyEncoded),
            QStringLiteral("https://app.example.test/projects/..%2Fadmin%3Fx%23y/edit"));
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("compiled");
        QTest::addColumn<QString>("context"); // "<none>" for no context URL
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<QString>("expected");
        const QString api = QStringLiteral("https://api.example.test");
        // With workspace false, even a usable context URL is passed over for the compiled one.
        QTest::newRow("local mode ignores the context") << api << "https://other.test" << false << api;
        QTest::newRow("workspace without context URL") << api << "<none>" << true << api;
        QTest::newRow("workspace with blank context URL") << api << "  " << true << api;
        // The blanks around the context URL go, but its path "/api" stays.
        QTest::newRow("workspace takes the context URL")
            << api << " https://ws.example.test/api " << true << "https://ws.example.test/api";
        QTest::newRow("localhost becomes 127.0.0.1, port kept")
            << api << "http://localhost:8080/api" << true << "http://127.0.0.1:8080/api";
        QTest::newRow("localhost in capitals") << api << "http://LocalHost:8080" << true << "http://127.0.0.1:8080";
        // Matches "api.old.test" from the retired hosts in deployment() regardless of case, so the
        // result is the compiled URL.
        QTest::newRow("retired host, any case") << api << "https://API.Old.Test/v1" << true << api;
        // The compiled URL gets the same localhost rewriting as a context URL, in local mode too.
        QTest::newRow("compiled localhost normalized") << "http://localhost:3000"
                                                       << "<none>" << false << "http://127.0.0.1:3000";
        QTest::newRow("plain http to another host is refused") << api << "http://ws.example.test" << true << api;
        QTest::newRow("plain http to this machine")
            << api << "http://127.0.0.1:8080" << true << "http://127.0.0.1:8080";
        QTest::newRow("unparsable context is refused") << api << "::not a url" << true << api;
        QTest::newRow("other scheme is refused") << api << "file:///etc/passwd" << true << api;
    }
    void resolve()
    {
        QFETCH(QString, compiled);
        QFETCH(QString, context);
        QFETCH(bool, workspace);
        QFETCH(QString, expected);
        // The marker text is needed because a plain string column cannot tell a missing context
        // URL from a blank one, and both cases have a row.
        const std::optional<QString> contextUrl
            = context == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(context);
        QCOMPARE(WorkspaceBackendUrl::resolve(compiled, contextUrl, workspace), expected);
    }

    void homepageLanguage()
    {
        // The Swiss region does not matter, just as the Austrian one does not in links().
        QCOMPARE(CorvaneHomepageLanguage::fromLocale(QLocale(QLocale::German, QLocale::Switzerland)),
            CorvaneHomepageLanguage::de);
        QCOMPARE(CorvaneHomepageLanguage::fromLocale(QLocale(QLocale::French)), CorvaneHomepageLanguage::en);
    }

    // Once the compiler has read its escapes, the expected text holds a double quote, one
    // backslash, a line feed and a semicolon; the macro has to deliver all four unchanged.
    void generatedValuesAreEscapedCStrings()
    {
        // A quote or backslash in a build setting neither breaks the build
        // nor changes the value.
        QCOMPARE(
            QStringLiteral(CORVANE_TEST_TRICKY_BUILD_VALUE), QStringLiteral("https://api.example.test/a\"b\\c\nd;e"));
    }
};

CORVANE_TEST_MAIN(TestBuildSettings)
#include "tst_build_settings.moc"
