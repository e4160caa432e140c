/*
 * Runs the version check end to end against a fake homepage and compares the result, the log and
 * the number of requests. Around each test function or table row, init() starts a fresh peer,
 * points the build settings at it and collects log records, and cleanup() undoes this. A test sets
 * the running version, registers an answer for manifestPath and awaits the service, which finds
 * the homepage through the settings, not an argument. Settings, log sink and running version
 * outlive a single test, so one left behind would reach the next. Two tests call the static asset
 * and architecture functions directly.
 */
#include "fakes/http/answer_gate.h"
#include "fakes/http/fake_http_peer.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/app_version_info.h"
#include "core/build_settings.h"
#include "core/qb_logger.h"
#include "session/homepage_manifest_client.h"
#include "update/app_version_check_service.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace corvane;
using namespace corvane::update;
using corvane::testing::awaitTask;
using corvane::testing::FakeHttpPeer;

namespace {

const QString manifestPath = QStringLiteral("/local-client-version.json");

// An asset for this build's machine; the JSON text of its members follows.
QByteArray macAsset(const QByteArray& members = {})
{
    // The blanks and capitals in the platform and the upper-case digest are there as input to be
    // normalised: checkVersionStatus() expects "macos" and a lower-case digest back.
    QByteArray object = "{\"platform\": \" MacOS \", \"arch\": \"x64\", \"installer_type\": \"dmg\","
                        " \"file_name\": \"Corvane App.dmg\", \"url\": \"https://dl.example.test/a.dmg\","
                        " \"sha256\": \"ABCDEF\", \"size_bytes\": 1024";
    // Extra members go behind the fixed ones, so giving a fixed key again would leave it in the
    // object twice. Rows that want another arch, url or installer type therefore also cut the
    // fixed text out with replace(). That works on the exact spelling used above, blanks included;
    // a change there would leave both keys in place without an error.
    if (!members.isEmpty())
        object += ", " + members;
    return object + "}";
}

QByteArray manifest(const QByteArray& members, const QByteArray& assets)
{
    // The comma is fixed, so members must hold at least one member or the text is no JSON. The
    // assets go in as raw text, which lets a row pass something that is no list.
    return "{" + members + ", \"assets\": " + assets + "}";
}

net::HttpResponse answer(int status, const QByteArray& body)
{
    return { status, { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") } }, body };
}

} // namespace

// The version check against a fake homepage on 127.0.0.1.
class TestAppVersionCheck : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<FakeHttpPeer> m_homepage;
    // Filled by the sink from init(). Tests expect it empty for a quiet outcome and with exactly
    // one record for a logged failure.
    QList<core::QbLogger::Record> m_records;

    void setAppVersion(const QString& version, const QString& build)
    {
        // Clears the version a former call may have set before the new one goes in. An empty build
        // is valid input and stands for an app without a build number.
        core::AppVersionInfo::resetForTesting();
        core::AppVersionInfo::initialize(version, build);
    }

private Q_SLOTS:
    void init()
    {
        // The peer comes first because the settings below need its base URL.
        m_homepage = std::make_unique<FakeHttpPeer>();
        core::BuildSettings settings = core::BuildSettings::compiled();
        // The base URL ends in a slash here while manifestPath begins with one, so the client has
        // to join them without doubling it to reach the registered path.
        settings.set(core::BuildSettings::homepageBaseUrl, m_homepage->baseUrl().toString() + QLatin1Char('/'));
        core::BuildSettings::overrideForTesting(settings);
        m_records.clear();
        core::QbLogger::setSinkForTesting([this](const core::QbLogger::Record& record) { m_records.append(record); });
    }
    void cleanup()
    {
        // The sink's lambda holds a pointer to this object, so it is taken away before anything it
        // could report on goes. The settings drop the peer's address before the peer itself is
        // destroyed.
        core::QbLogger::setSinkForTesting({});
        core::BuildSettings::overrideForTesting(std::nullopt);
        core::AppVersionInfo::resetForTesting();
        m_homepage.reset();
    }

    // The comparison with the running version and the reading of the
    // manifest, through the whole check.
    void checkVersionStatus_data()
    {
        // Qt Test calls a _data function once, before init() has run for its first row, so rows
        // can only hold plain values and not use the fake homepage. The expected label is the
        // version, a dash and the build, unless the manifest brings its own label.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<QString>("appBuild");
        QTest::addColumn<QString>("latestLabel");
        QTest::addColumn<bool>("updateAvailable");
        QTest::addColumn<QString>("assetFile"); // empty: no asset

        const QByteArray one = "[" + macAsset() + "]";
        QTest::newRow("same version and build") << manifest("\"version\": \"1.8.2\", \"build\": 57", one) << "1.8.2"
                                                << "57"
                                                << "1.8.2-57" << false << "Corvane App.dmg";
        QTest::newRow("newer build") << manifest("\"version\": \"1.8.2\", \"build\": 57", one) << "1.8.2"
                                     << "56"
                                     << "1.8.2-57" << true << "Corvane App.dmg";
        // An app without a build counts as older than build 57 of the same version.
        QTest::newRow("app without build") << manifest("\"version\": \"1.8.2\", \"build\": 57", one) << "1.8.2"
                                           << ""
                                           << "1.8.2-57" << true << "Corvane App.dmg";
        // Parts are compared as numbers from the left: 1 equals 1, then 10 is above 9, and the
        // rest no longer matters. A comparison as text would put "1.10" below "1.9.12". The app's
        // build 99 against the manifest's missing one, read as 0, does not matter either, because
        // the build only decides between equal versions.
        QTest::newRow("1.10 is above 1.9.12") << manifest("\"version\": \"1.10\"", one) << "1.9.12"
                                              << "99"
                                              << "1.10-0" << true << "Corvane App.dmg";
        // The missing third part of "1.8" counts as 0, so the versions are equal and build 3
        // against 2 makes the update. The build may also be a text with blanks around it.
        QTest::newRow("1.8 equals 1.8.0: the build decides, read from a text")
            << manifest("\"version\": \"1.8\", \"build\": \" 3 \"", one) << "1.8.0"
            << "2"
            << "1.8-3" << true << "Corvane App.dmg";
        QTest::newRow("equal versions, lower build") << manifest("\"version\": \"1.8\", \"build\": 1", one) << "1.8.0"
                                                     << "2"
                                                     << "1.8-1" << false << "Corvane App.dmg";
        // The counterpart to the row with 1.10: 9 is below 10 in the second part, so build 900
        // against 1 cannot make this an update.
        QTest::newRow("lower version, higher build")
            << manifest("\"version\": \"1.9.9\", \"build\": 900", one) << "1.10.0"
            << "1"
            << "1.9.9-900" << false << "Corvane App.dmg";
        // The third part "0-beta" counts as 0, which makes the versions equal; with no build on
        // either side nothing is newer. The label still shows the version as given, with "-0"
        // behind it.
        QTest::newRow("0-beta reads 0") << manifest("\"version\": \"2.0.0-beta\"", one) << "2.0.0"
                                        << ""
                                        << "2.0.0-beta-0" << false << "Corvane App.dmg";
        QTest::newRow("no label, no build: -0") << manifest("\"version\": \" 2.0.0 \"", one) << "1.9.0"
                                                << ""
                                                << "2.0.0-0" << true << "Corvane App.dmg";
        // 5.5 is not cut to 5; the label shows that it counts as no build at all.
        QTest::newRow("fractional build reads 0") << manifest("\"version\": \"2.0.0\", \"build\": 5.5", one) << "1.9.0"
                                                  << ""
                                                  << "2.0.0-0" << true << "Corvane App.dmg";
        QTest::newRow("the label as given, trimmed")
            << manifest("\"version\": \"2.0.0\", \"build\": 4, \"version_label\": \" 2.0 (4) \"", one) << "1.9.0"
            << ""
            << "2.0 (4)" << true << "Corvane App.dmg";
        QTest::newRow("installerType in capitals with blanks, second spellings") << manifest("\"version\": \"2.0.0\"",
            "[{\"platform\": \"macos\", \"arch\": \"x64\", \"installerType\": \" DMG \", \"fileName\": \"b.dmg\","
            " \"url\": \"https://dl.example.test/b.dmg\", \"sha256\": \"ab\", \"sizeBytes\": \"2048\"}]")
                                                                                 << "1.9.0"
                                                                                 << ""
                                                                                 << "2.0.0-0" << true << "b.dmg";
        // The object holds both file_name and fileName; the one with the underscore is taken,
        // whatever the other says.
        QTest::newRow("the first spelling wins")
            << manifest("\"version\": \"2.0.0\"", "[" + macAsset("\"fileName\": \"second.dmg\"") + "]") << "1.9.0"
            << ""
            << "2.0.0-0" << true << "Corvane App.dmg";
        // From here on, bad assets cost only the asset. The version is still compared and
        // updateAvailable stays true, so a caller must be ready for an update without an asset.
        QTest::newRow("size 0 as a text is dropped") << manifest("\"version\": \"2.0.0\"",
            "[{\"platform\": \"macos\", \"arch\": \"x64\", \"installer_type\": \"dmg\", \"file_name\": \"c.dmg\","
            " \"url\": \"https://dl.example.test/c.dmg\", \"sha256\": \"ab\", \"size_bytes\": \"0\"}]")
                                                     << "1.9.0"
                                                     << ""
                                                     << "2.0.0-0" << true << "";
        QTest::newRow("empty digest is dropped") << manifest("\"version\": \"2.0.0\"",
            "[{\"platform\": \"macos\", \"arch\": \"x64\", \"installer_type\": \"dmg\", \"file_name\": \"c.dmg\","
            " \"url\": \"https://dl.example.test/c.dmg\", \"sha256\": \" \", \"size_bytes\": 5}]")
                                                 << "1.9.0"
                                                 << ""
                                                 << "2.0.0-0" << true << "";
        QTest::newRow("unknown installer type is dropped") << manifest("\"version\": \"2.0.0\"",
            "[" + macAsset("\"installer_type\": \"pkg\"").replace("\"installer_type\": \"dmg\",", "") + "]")
                                                           << "1.9.0"
                                                           << ""
                                                           << "2.0.0-0" << true << "";
        QTest::newRow("assets not a list") << manifest("\"version\": \"2.0.0\"", "{}") << "1.9.0"
                                           << ""
                                           << "2.0.0-0" << true << "";
        QTest::newRow("entries that are no objects are skipped")
            << manifest("\"version\": \"2.0.0\"", "[3, \"x\", " + macAsset() + "]") << "1.9.0"
            << ""
            << "2.0.0-0" << true << "Corvane App.dmg";
        // The arm64 entry stands first and is passed over; of the two that fit, the earlier one in
        // the list is taken. The machine's architecture is not passed to the service, so the rows
        // with a file name rely on a build whose key is x64.
        QTest::newRow("first of two for this machine") << manifest("\"version\": \"2.0.0\"",
            "[" + macAsset("\"arch\": \"arm64\"").replace("\"arch\": \"x64\",", "") + ", "
                + macAsset().replace("Corvane App.dmg", "first.dmg") + ", "
                + macAsset().replace("Corvane App.dmg", "second.dmg") + "]")
                                                       << "1.9.0"
                                                       << ""
                                                       << "2.0.0-0" << true << "first.dmg";
        // The asset is chosen apart from the version comparison, so it is present even when 1.0.0
        // is older than the running 1.9.0.
        QTest::newRow("up to date keeps its asset") << manifest("\"version\": \"1.0.0\"", one) << "1.9.0"
                                                    << ""
                                                    << "1.0.0-0" << false << "Corvane App.dmg";
    }
    void checkVersionStatus()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, appVersion);
        QFETCH(QString, appBuild);
        QFETCH(QString, latestLabel);
        QFETCH(bool, updateAvailable);
        QFETCH(QString, assetFile);
        setAppVersion(appVersion, appBuild);
        m_homepage->reply("GET", manifestPath, answer(200, body));

        AppVersionCheckService service(session::HomepageManifestClient::defaultTimeLimit, core::Platform::macOs);
        const std::optional<AppVersionCheckResult> result = awaitTask(service.checkVersionStatus());
        // QVERIFY leaves the function when it fails, which keeps the lines below from reading an
        // empty optional.
        QVERIFY(result);
        QCOMPARE(result->currentVersionLabel, core::AppVersionInfo::versionLabel());
        QCOMPARE(result->latestVersionLabel, latestLabel);
        QCOMPARE(result->updateAvailable, updateAvailable);
        QCOMPARE(result->asset ? result->asset->fileName : QString(), assetFile);
        if (result->asset) {
            QCOMPARE(result->asset->platform, QStringLiteral("macos"));
            QCOMPARE(result->asset->installerType, AppUpdateInstallerType::dmg);
            QVERIFY(result->asset->sizeBytes > 0);
            QCOMPARE(result->asset->sha256, result->asset->sha256.toLower());
        }
        // checkForUpdate answers the same result, only when it is newer.
        const std::optional<AppVersionCheckResult> update = awaitTask(service.checkForUpdate());
        QCOMPARE(update.has_value(), updateAvailable);
        QVERIFY(m_records.isEmpty());
        // Two calls, two requests: the service fetches the manifest anew for each check, and the
        // reply registered once serves both.
        QCOMPARE(m_homepage->requests("GET", manifestPath).size(), 2);
    }

    void noManifestGivesNone_data()
    {
        // Both kinds of failure give the caller no result and differ only in the log. An answer
        // with another status, a list instead of an object or a blank version ends quietly; a
        // value of the wrong type or broken JSON is logged as an error.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("logged");
        // The body would be a valid manifest with a newer version, so only the status can be the
        // reason for no result.
        QTest::newRow("404") << 404 << QByteArray("{\"version\": \"9.0.0\"}") << false;
        QTest::newRow("500") << 500 << QByteArray("oops") << false;
        QTest::newRow("a JSON list") << 200 << QByteArray("[{\"version\": \"9.0.0\"}]") << false;
        QTest::newRow("no version") << 200 << QByteArray("{\"version\": \"  \"}") << false;
        QTest::newRow("version as a number") << 200 << QByteArray("{\"version\": 9}") << true;
        // A url of the wrong type fails the whole check, unlike an empty digest or a size of 0,
        // which drop just that asset.
        QTest::newRow("asset url as a number")
            << 200
            << manifest("\"version\": \"9.0\"",
                   "[" + macAsset("\"url\": 7").replace("\"url\": \"https://dl.example.test/a.dmg\",", "") + "]")
            << true;
        QTest::newRow("no JSON") << 200 << QByteArray("{\"version\": ") << true;
    }
    void noManifestGivesNone()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, logged);
        setAppVersion(QStringLiteral("1.0.0"), QString());
        m_homepage->reply("GET", manifestPath, answer(status, body));
        AppVersionCheckService service;
        QCOMPARE(awaitTask(service.checkVersionStatus()).has_value(), false);
        QCOMPARE(m_records.size(), logged ? 1 : 0);
        if (logged) {
            QCOMPARE(m_records.first().level, core::QbLogger::Level::error);
            QCOMPARE(m_records.first().message, QStringLiteral("[AppVersionCheck] Version check failed"));
            QVERIFY(!m_records.first().errorText.isEmpty());
            QVERIFY(!m_records.first().stackTrace.isEmpty());
        }
    }

    void aHangingManifestEndsAtTheTimeLimit()
    {
        setAppVersion(QStringLiteral("1.0.0"), QString());
        testing::AnswerGate gate;
        // The handler keeps a reference to the gate and stays suspended until it opens, so the
        // request gets no answer while the check runs.
        m_homepage->route("GET", manifestPath, [&gate](net::HttpRequest) -> QCoro::Task<net::HttpResponse> {
            co_await gate.wait();
            co_return answer(200, "{\"version\": \"9.0.0\"}");
        });
        AppVersionCheckService service(std::chrono::milliseconds(300));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(awaitTask(service.checkForUpdate()).has_value(), false);
        // The test's 300 ms limit, not the default 8 s.
        QVERIFY(clock.elapsed() < 8000);
        QCOMPARE(m_records.size(), 1);
        QCOMPARE(m_records.first().message, QStringLiteral("[AppVersionCheck] Version check failed"));
        QVERIFY2(
            m_records.first().errorText.contains(QStringLiteral("timed out")), qPrintable(m_records.first().errorText));
        // The held answer goes to a request the check has given up.
        gate.open();
        // Lets the event loop run so that the suspended handler can finish while the gate, a local
        // of this function, still exists.
        QTest::qWait(20);
    }

    void withoutAHomepageTheCheckFailsQuietly()
    {
        // Default settings replace those from init() and so take the peer's address away. The
        // caller simply gets no result, but one record is still logged, and no request may reach
        // the peer.
        core::BuildSettings::overrideForTesting(core::BuildSettings());
        AppVersionCheckService service;
        QCOMPARE(awaitTask(service.checkVersionStatus()).has_value(), false);
        QCOMPARE(m_records.size(), 1);
        QCOMPARE(m_homepage->requestCount(), 0);
    }

    void architectureKeys_data()
    {
        QTest::addColumn<QString>("architecture");
        QTest::addColumn<QString>("key");
        QTest::newRow("Qt's x86-64") << "x86_64"
                                     << "x64";
        QTest::newRow("x64") << "x64"
                             << "x64";
        QTest::newRow("arm64") << "arm64"
                               << "arm64";
        // An unknown architecture gives an empty key. selectBestAsset() must not match anything
        // with it, which the next test checks.
        QTest::newRow("other") << "i386" << QString();
    }
    void architectureKeys()
    {
        QFETCH(QString, architecture);
        QFETCH(QString, key);
        QCOMPARE(AppVersionCheckService::archKeyOf(architecture), key);
    }

    void noAssetWithoutAnArchitecture()
    {
        const core::Platform macOs = core::Platform::macOs;
        RemoteAppUpdateAsset asset;
        asset.platform = QStringLiteral("macos");
        asset.installerType = AppUpdateInstallerType::dmg;
        asset.arch = QString();
        // The asset's arch and the key are both empty and so equal, yet this must not count as a
        // match. The two calls below show that the same asset is found once both say arm64 and
        // refused for x64.
        QCOMPARE(AppVersionCheckService::selectBestAsset({ asset }, QString(), macOs), std::nullopt);
        asset.arch = QStringLiteral("arm64");
        QCOMPARE(AppVersionCheckService::selectBestAsset({ asset }, QStringLiteral("arm64"), macOs), asset);
        QCOMPARE(AppVersionCheckService::selectBestAsset({ asset }, QStringLiteral("x64"), macOs), std::nullopt);
    }

    // A Linux machine never takes the macOS disk image (it would download it
    // at every start of a workspace, only to fail); with nothing for Linux
    // that its installer takes, the result has no asset and the screens
    // offer the download page.
    void assetChoiceIsByPlatform_data()
    {
        QTest::addColumn<int>("platform");
        QTest::addColumn<QByteArray>("assets");
        QTest::addColumn<QString>("assetFile");
        const QByteArray linuxPackage
            = "{\"platform\": \"linux\", \"arch\": \"x64\", \"installer_type\": \"deb\", \"file_name\": "
              "\"corvane.deb\", \"url\": \"https://dl.example.test/c.deb\", \"sha256\": \"ab\", \"size_bytes\": 9}";
        // The Linux package stands first, so this row passes only if the choice goes by platform
        // and not by position in the list. Both assets are x64, which leaves the architecture out
        // of the question.
        QTest::newRow("macOS takes its disk image")
            << int(core::Platform::macOs) << "[" + linuxPackage + ", " + macAsset() + "]"
            << "Corvane App.dmg";
        QTest::newRow("Linux, only the macOS image")
            << int(core::Platform::otherUnix) << "[" + macAsset() + "]" << QString();
        QTest::newRow("Linux, a Linux package too")
            << int(core::Platform::otherUnix) << "[" + macAsset() + ", " + linuxPackage + "]" << QString();
    }
    void assetChoiceIsByPlatform()
    {
        QFETCH(int, platform);
        QFETCH(QByteArray, assets);
        QFETCH(QString, assetFile);
        setAppVersion(QStringLiteral("1.8.0"), QStringLiteral("1"));
        // 1.9.0 is above 1.8.0, so there is an update in every row and only the asset differs.
        m_homepage->reply("GET", manifestPath, answer(200, manifest("\"version\": \"1.9.0\"", assets)));
        AppVersionCheckService service(session::HomepageManifestClient::defaultTimeLimit, core::Platform(platform));
        const std::optional<AppVersionCheckResult> result = awaitTask(service.checkForUpdate());
        QVERIFY(result);
        QVERIFY(result->updateAvailable);
        QCOMPARE(result->asset ? result->asset->fileName : QString(), assetFile);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included below the class.
CORVANE_TEST_MAIN(TestAppVersionCheck)
#include "tst_app_version_check.moc"
