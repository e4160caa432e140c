/*
 * Checks how the two update services read a version manifest over HTTP and decide whether to offer
 * an update. init() starts a fake homepage and overrides the base URL in the build settings, so a
 * test registers its reply first and then awaits checkForUpdate(). Outcomes fall into three kinds:
 * an update, a quiet none, and a none with a logged error, which is why the captured errors are
 * checked beside the result. Label building and the comparison rule are also tested directly,
 * without any request.
 */
#include "fakes/http/fake_http_peer.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/build_settings.h"
#include "core/qb_logger.h"
#include "workspace/extension/cv_cli_version_check_service.h"
#include "workspace/extension/remote_cv_cli_version_info.h"
#include "workspace/extension/vscode_plugin_version_check_service.h"

#include <QtTest>

using namespace corvane;
using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::FakeHttpPeer;

namespace {

const QString extensionManifest = QStringLiteral("/vscode-plugin-version.json");
const QString cvManifest = QStringLiteral("/cv-cli-version.json");

// The content type is JSON even for a body such as "<html>", so in those rows the body alone
// causes the failure.
net::HttpResponse answer(int status, const QByteArray& body)
{
    return { status, { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") } }, body };
}

} // namespace

// The update checks of the editor extension and the cv tool against a fake
// homepage on 127.0.0.1.
class TestExtensionVersionChecks : public QObject {
    Q_OBJECT
private:
    // A pointer, so that a test can shut the server down early; the reset() in cleanup() then does
    // nothing.
    std::unique_ptr<FakeHttpPeer> m_homepage;
    QStringList m_errors;

private Q_SLOTS:
    void init()
    {
        m_homepage = std::make_unique<FakeHttpPeer>();
        // Starts from the compiled settings, so only the homepage address differs from a normal
        // build.
        core::BuildSettings settings = core::BuildSettings::compiled();
        settings.set(core::BuildSettings::homepageBaseUrl, m_homepage->baseUrl().toString());
        core::BuildSettings::overrideForTesting(settings);
        m_errors.clear();
        core::QbLogger::setSinkForTesting([this](const core::QbLogger::Record& record) {
            if (record.level == core::QbLogger::Level::error)
                m_errors.append(record.message);
        });
    }
    void cleanup()
    {
        core::QbLogger::setSinkForTesting({});
        // The override is dropped before the server, so the settings don't go on naming an address
        // nobody serves.
        core::BuildSettings::overrideForTesting(std::nullopt);
        m_homepage.reset();
    }

    void extensionCheck_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("update"); // empty: none
        QTest::addColumn<QString>("loggedError");
        const QString failed = QStringLiteral("[VscodePluginVersionCheck] Version check failed");
        // Parts compare as numbers: 10 is above 2, while as text "1.4.10" would sort before
        // "1.4.2". The blanks around the manifest's version are trimmed before it is reported.
        QTest::newRow("newer") << 200 << QByteArray("{\"version\": \" 1.4.10 \", \"download_url\": \"https://x\"}")
                               << "1.4.2"
                               << "1.4.10"
                               << "";
        QTest::newRow("same") << 200 << QByteArray("{\"version\": \"1.4.2\"}") << "1.4.2"
                              << ""
                              << "";
        // The missing third part counts as 0, and 1.4.0 is below the installed 1.4.2.
        QTest::newRow("1.4 is 1.4.0") << 200 << QByteArray("{\"version\": \"1.4\"}") << "1.4.2"
                                      << ""
                                      << "";
        QTest::newRow("no version") << 200 << QByteArray("{\"updated_at\": \"2026-01-01\"}") << "1.4.2"
                                    << ""
                                    << "";
        // The body alone would offer 9.0.0, so it is the status that rules the update out, without
        // an error.
        QTest::newRow("status 404") << 404 << QByteArray("{\"version\": \"9.0.0\"}") << "1.4.2"
                                    << ""
                                    << "";
        // Valid JSON of the wrong shape is a quiet none, unlike the body below that does not
        // parse.
        QTest::newRow("a list") << 200 << QByteArray("[{\"version\": \"9.0.0\"}]") << "1.4.2"
                                << ""
                                << "";
        QTest::newRow("version is a number") << 200 << QByteArray("{\"version\": 2}") << "1.4.2"
                                             << "" << failed;
        // A wrongly typed download_url fails the whole check although the version is higher.
        // Leaving the field out is fine, as the row "same" shows.
        QTest::newRow("download_url is no text")
            << 200 << QByteArray("{\"version\": \"9.0.0\", \"download_url\": 1}") << "1.4.2"
            << "" << failed;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "1.4.2"
                                  << "" << failed;
    }
    void extensionCheck()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, installed);
        QFETCH(QString, update);
        QFETCH(QString, loggedError);
        m_homepage->reply("GET", extensionManifest, answer(status, body));
        VscodePluginVersionCheckService service;
        const auto result = awaitTask(service.checkForUpdate(installed));
        // A mismatch ends the test here, so the block below only serves rows that expect an
        // update.
        QCOMPARE(result.has_value(), !update.isEmpty());
        if (result) {
            QCOMPARE(result->localVersion, installed);
            QCOMPARE(result->remoteVersion, update);
        }
        QCOMPARE(m_errors, loggedError.isEmpty() ? QStringList() : QStringList { loggedError });
    }

    // Both manifests offer 9.0.0, so a service that did ask would find an update. The request
    // count shows that an empty or absent installed version ends the check before any network use.
    void checksWithoutInstalledVersionSendNothing()
    {
        m_homepage->reply("GET", extensionManifest, answer(200, "{\"version\": \"9.0.0\"}"));
        m_homepage->reply("GET", cvManifest, answer(200, "{\"version\": \"9.0.0\"}"));
        VscodePluginVersionCheckService extension;
        CvCliVersionCheckService cv;
        QCOMPARE(awaitTask(extension.checkForUpdate(QString())).has_value(), false);
        QCOMPARE(awaitTask(extension.checkForUpdate(std::nullopt)).has_value(), false);
        QCOMPARE(awaitTask(cv.checkForUpdate(QString())).has_value(), false);
        QCOMPARE(m_homepage->requestCount(), 0);
    }

    void unreachableHomepageIsLoggedAndGivesNone()
    {
        // The address has to be copied while the server still exists; afterwards it names a port
        // that is no longer served.
        const QUrl base = m_homepage->baseUrl();
        m_homepage.reset(); // nobody listens there any more
        core::BuildSettings settings = core::BuildSettings::compiled();
        settings.set(core::BuildSettings::homepageBaseUrl, base.toString());
        core::BuildSettings::overrideForTesting(settings);
        CvCliVersionCheckService cv;
        QCOMPARE(awaitTask(cv.checkForUpdate(QStringLiteral("1.7.0-88"))).has_value(), false);
        QCOMPARE(m_errors, QStringList { QStringLiteral("[CvCliVersionCheck] Version check failed") });
    }

    // A non-blank version_label wins and is trimmed. Otherwise the label is version and build
    // joined by a dash, where a build of 0 counts as none. Without a version the label is empty,
    // even if a build is given.
    void cvLabel_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("label");
        QTest::newRow("version and build") << QByteArray("{\"version\": \"2.3.0\", \"build\": 41}") << "2.3.0-41";
        QTest::newRow("build as text") << QByteArray("{\"version\": \"2.3.0\", \"build\": \" 41 \"}") << "2.3.0-41";
        QTest::newRow("build 0") << QByteArray("{\"version\": \"2.3.0\", \"build\": 0}") << "2.3.0";
        QTest::newRow("no build") << QByteArray("{\"version\": \"2.3.0\"}") << "2.3.0";
        QTest::newRow("label wins") << QByteArray("{\"version\": \"2.3.0\", \"build\": 41, \"version_label\": \" x \"}")
                                    << "x";
        QTest::newRow("blank label") << QByteArray("{\"version\": \"2.3.0\", \"build\": 41, \"version_label\": \"\"}")
                                     << "2.3.0-41";
        QTest::newRow("build without version") << QByteArray("{\"build\": 41}") << "";
    }
    void cvLabel()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, label);
        QCOMPARE(RemoteCvCliVersionInfo::fromJson(QJsonDocument::fromJson(manifest).object()).label(), label);
    }

    // The version decides first and the build only breaks a tie, so 1.8.0-1 beats 1.7.0-88 while
    // 1.6.9-99 does not. With equal versions, a build missing on either side means no update.
    void cvUpdateRule_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("update");
        QTest::newRow("higher build") << "1.7.0-88"
                                      << "1.7.0-90" << true;
        QTest::newRow("same build") << "1.7.0-88"
                                    << "1.7.0-88" << false;
        // Builds compare as numbers: 9 is below 88, though as text "9" would sort after "88".
        QTest::newRow("lower build") << "1.7.0-88"
                                     << "1.7.0-9" << false;
        QTest::newRow("higher version, lower build") << "1.7.0-88"
                                                     << "1.8.0-1" << true;
        QTest::newRow("lower version, higher build") << "1.7.0-88"
                                                     << "1.6.9-99" << false;
        QTest::newRow("installed without build") << "1.7.0"
                                                 << "1.7.0-90" << false;
        QTest::newRow("manifest without build") << "1.7.0-88"
                                                << "1.7.0" << false;
        // The build "x" is read as 0, so build 1 is higher.
        QTest::newRow("unreadable build counts 0") << "1.7.0-x"
                                                   << "1.7.0-1" << true;
        QTest::newRow("whole labels") << "1.7.0"
                                      << "1.7.1" << true;
    }
    void cvUpdateRule()
    {
        QFETCH(QString, local);
        QFETCH(QString, remote);
        QFETCH(bool, update);
        QCOMPARE(CvCliVersionCheckService::isUpdateAvailable(local, remote), update);
    }

    // The installed version is 1.7.0-88 in each row, so the manifest alone decides the outcome.
    void cvCheckThroughTheManifest_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("update"); // empty: none
        QTest::newRow("build 90") << QByteArray("{\"version\": \"1.7.0\", \"build\": 90}") << "1.7.0-90";
        QTest::newRow("build 88") << QByteArray("{\"version\": \"1.7.0\", \"build\": 88}") << "";
        QTest::newRow("label 1.8.0-1") << QByteArray("{\"version\": \"1.8.0\", \"version_label\": \"1.8.0-1\"}")
                                       << "1.8.0-1";
        // Build 0 leaves the plain label 1.7.0, which has no build to compare with 88, so nothing
        // is offered.
        QTest::newRow("build 0, no label") << QByteArray("{\"version\": \"1.7.0\", \"build\": 0}") << "";
        // Build 99 is above 88 but cannot count, because without a version the label is empty.
        QTest::newRow("no version") << QByteArray("{\"build\": 99}") << "";
    }
    void cvCheckThroughTheManifest()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, update);
        m_homepage->reply("GET", cvManifest, answer(200, manifest));
        CvCliVersionCheckService service;
        const auto result = awaitTask(service.checkForUpdate(QStringLiteral("1.7.0-88")));
        QCOMPARE(result.has_value(), !update.isEmpty());
        if (result) {
            QCOMPARE(result->localVersion, QStringLiteral("1.7.0-88"));
            QCOMPARE(result->remoteVersion, update);
        }
        // Holds for the row without a version too: an incomplete manifest is not an error.
        QVERIFY(m_errors.isEmpty());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file, not
// in a header.
CORVANE_TEST_MAIN(TestExtensionVersionChecks)
#include "tst_extension_version_checks.moc"
