/*
 * Checks how stored preferences become the network mode, addresses and URLs of remote development,
 * and how changes are announced and stored. A test fills an in-memory preference store, builds the
 * config service on it and awaits initialize(); only then does it read derived values or call
 * setters. Setters are awaited too, since the checks after them look at both the service and the
 * store. Store and service are local to each test run, while the build settings override is static
 * and has to be taken back by cleanup().
 */
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/app_exception.h"
#include "core/build_settings.h"
#include "remote/config/remote_development_config_service.h"

#include "platform/plugins/memory_preference_store.h"

#include <QSignalSpy>
#include <QSysInfo>
#include <QtTest>

using namespace corvane;
using namespace corvane::testing;
using remote::RemoteDevelopmentConfigService;
using Access = remote::RemoteDevelopmentNetworkAccess;

// Test columns carry their values through QMetaType, which this makes aware of the optional; the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString kAccessKey = RemoteDevelopmentConfigService::networkAccessKey;
const QString kHostKey = RemoteDevelopmentConfigService::publicHostnameKey;
const QString kUrlKey = RemoteDevelopmentConfigService::overviewUrlKey;

// Notes what the listeners saw when they were told of a change.
struct Listener {
    explicit Listener(RemoteDevelopmentConfigService& config, platform::PreferenceStore& preferences)
    {
        // The lambda refers to this Listener and to the store, but the connection lives as long as
        // config. A Listener must therefore not be copied or moved, and config must not report a
        // change after the Listener is gone.
        QObject::connect(&config, &RemoteDevelopmentConfigService::changed, &config,
            [&] { storedAtNotice.append(preferences.value(kAccessKey).value_or(QStringLiteral("-"))); });
    }
    // One entry per change signal: the mode text in the store at that moment, or "-" if there was
    // none.
    QStringList storedAtNotice;
};

} // namespace

class TestRemoteDevelopmentConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row, also after a failed one, so
    // a replaced build setting cannot reach the next test.
    void cleanup() { core::BuildSettings::overrideForTesting(std::nullopt); }

    void readsTheStoredMode_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<Access>("access");
        QTest::newRow("localhost") << std::optional<QString>(QStringLiteral("localhost")) << Access::localhost;
        QTest::newRow("allInterfaces") << std::optional<QString>(QStringLiteral("allInterfaces"))
                                       << Access::allInterfaces;
        QTest::newRow("cloud") << std::optional<QString>(QStringLiteral("cloud")) << Access::cloud;
        // The stored text is matched with its case: "AllInterfaces" is as unknown as "lan" and
        // falls back to cloud, like a missing value.
        QTest::newRow("other case") << std::optional<QString>(QStringLiteral("AllInterfaces")) << Access::cloud;
        QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("lan")) << Access::cloud;
        QTest::newRow("missing") << std::optional<QString>() << Access::cloud;
    }
    void readsTheStoredMode()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(Access, access);
        platform::MemoryPreferenceStore preferences;
        // For nullopt the key stays absent, which is a different case from a stored empty text.
        if (stored)
            preferences.setValue(kAccessKey, *stored);
        RemoteDevelopmentConfigService config(preferences);
        awaitTask(config.initialize());
        QCOMPARE(config.networkAccess(), access);
    }

    // The addresses and URLs of every mode, as the user and the servers see
    // them.
    void derivesAddressesAndUrls_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<std::optional<QString>>("host");
        QTest::addColumn<std::optional<QString>>("overview");
        QTest::addColumn<std::optional<QString>>("language");
        QTest::addColumn<QString>("bindAddress");
        QTest::addColumn<QString>("clientHost");
        QTest::addColumn<QString>("overviewUrl");
        // The label is the overview URL cut down to scheme, host and port, without path or query.
        QTest::addColumn<QString>("domainLabel");

        const std::optional<QString> none;
        // The expected name is asked from the running machine, so the "all interfaces" row holds
        // on any host.
        const QString machine = QSysInfo::machineHostName();
        QTest::newRow("localhost") << "localhost" << none << none << none << "127.0.0.1"
                                   << "127.0.0.1"
                                   << "http://127.0.0.1:9400/"
                                   << "http://127.0.0.1:9400";
        // A public hostname is stored here but has no effect: outside cloud mode the machine's own
        // name goes into the URLs.
        QTest::newRow("all interfaces") << "allInterfaces" << std::optional<QString>(QStringLiteral("c1.example.test"))
                                        << none << none << "0.0.0.0" << machine << "http://" + machine + ":9400/"
                                        << "http://" + machine + ":9400";
        QTest::newRow("cloud without host or URL") << "cloud" << none << none << none << "127.0.0.1"
                                                   << "127.0.0.1"
                                                   << "http://127.0.0.1:9400/"
                                                   << "http://127.0.0.1:9400";
        // The blanks around the host are dropped. A public host means https without a port, while
        // the servers still bind to loopback only.
        QTest::newRow("cloud with a host")
            << "cloud" << std::optional<QString>(QStringLiteral(" c1.example.test ")) << none << none << "127.0.0.1"
            << "c1.example.test"
            << "https://c1.example.test/"
            << "https://c1.example.test";
        // This host gets a port in its URL, unlike other public hosts. The port comes from a build
        // setting, which failsOnABadPortSettingOrOverviewUrl() replaces.
        QTest::newRow("cloud host of the local gateway")
            << "cloud" << std::optional<QString>(QStringLiteral("c1.gateway.corvane.localhost")) << none << none
            << "127.0.0.1"
            << "c1.gateway.corvane.localhost"
            << "https://c1.gateway.corvane.localhost:3005/"
            << "https://c1.gateway.corvane.localhost:3005";
        // The overview URL decides page and label, but clientHost() still gives the public
        // hostname.
        QTest::newRow("cloud overview URL wins")
            << "cloud" << std::optional<QString>(QStringLiteral("c1.example.test"))
            << std::optional<QString>(QStringLiteral("https://overview.example.test:8443/c1")) << none << "127.0.0.1"
            << "c1.example.test"
            << "https://overview.example.test:8443/c1"
            << "https://overview.example.test:8443";
        // The URL already has a query, so the language is joined with "&". The URL's own host does
        // not become the client host, which stays 127.0.0.1.
        QTest::newRow("language on a URL with a query")
            << "cloud" << none << std::optional<QString>(QStringLiteral("https://o.example.test/?x=1"))
            << std::optional<QString>(QStringLiteral("de")) << "127.0.0.1"
            << "127.0.0.1"
            << "https://o.example.test/?x=1&lang=de"
            << "https://o.example.test";
        // A bare "?" at the end already opens the query, so neither a second "?" nor an "&" may
        // follow. "fr-CA" is shortened to "fr".
        QTest::newRow("language after an open query")
            << "cloud" << none << std::optional<QString>(QStringLiteral("https://o.example.test/?"))
            << std::optional<QString>(QStringLiteral("fr-CA")) << "127.0.0.1"
            << "127.0.0.1"
            << "https://o.example.test/?lang=fr"
            << "https://o.example.test";
        QTest::newRow("local language tag")
            << "localhost" << none << none << std::optional<QString>(QStringLiteral("en_US")) << "127.0.0.1"
            << "127.0.0.1"
            << "http://127.0.0.1:9400/?lang=en"
            << "http://127.0.0.1:9400";
        // A language without a page adds no parameter at all; it is not replaced by a default
        // code.
        QTest::newRow("language without page")
            << "localhost" << none << none << std::optional<QString>(QStringLiteral("pt-BR")) << "127.0.0.1"
            << "127.0.0.1"
            << "http://127.0.0.1:9400/"
            << "http://127.0.0.1:9400";
        // The overview URL keeps ":443" as it was entered, while the label drops it because it is
        // the default port of https.
        QTest::newRow("default https port")
            << "cloud" << none << std::optional<QString>(QStringLiteral("https://o.example.test:443/")) << none
            << "127.0.0.1"
            << "127.0.0.1"
            << "https://o.example.test:443/"
            << "https://o.example.test";
    }
    void derivesAddressesAndUrls()
    {
        QFETCH(QString, mode);
        QFETCH(std::optional<QString>, host);
        QFETCH(std::optional<QString>, overview);
        QFETCH(std::optional<QString>, language);
        platform::MemoryPreferenceStore preferences;
        preferences.setValue(kAccessKey, mode);
        if (host)
            preferences.setValue(kHostKey, *host);
        if (overview)
            preferences.setValue(kUrlKey, *overview);
        // The store is filled before the service is built, so initialize() finds all values.
        RemoteDevelopmentConfigService config(preferences);
        awaitTask(config.initialize());

        // QTEST compares with the current row's value in the named column, so these columns need
        // no QFETCH.
        QTEST(config.bindAddress(), "bindAddress");
        QCOMPARE(config.serverBindAddress().toString(), config.bindAddress());
        QTEST(config.clientHost(), "clientHost");
        QTEST(config.overviewUrl(language), "overviewUrl");
        QTEST(config.serverDomainLabel(), "domainLabel");
    }

    void buildsCodeServerUrls_data()
    {
        QTest::addColumn<QString>("overview");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("url");
        QTest::newRow("local") << QString() << "shop"
                               << "http://127.0.0.1:9400/project/shop/";
        // Outer blanks are trimmed before encoding, the inner one becomes %20: " web app " gives
        // "web%20app".
        QTest::newRow("blank in the slug") << QString() << " web app "
                                           << "http://127.0.0.1:9400/project/web%20app/";
        // "/", "?" and "#" must be encoded, or the slug would add a path segment or start a query
        // or fragment; "%" must be, or it would read as an escape.
        QTest::newRow("marks kept, others encoded")
            << QString() << "a-b_c.d!e~f*g'h(i)j/k?l#m%n"
            << "http://127.0.0.1:9400/project/a-b_c.d!e~f*g'h(i)j%2Fk%3Fl%23m%25n/";
        // The missing slash is added, so "c1" stays in the path.
        QTest::newRow("overview URL without slash") << "https://o.example.test/c1"
                                                    << "shop"
                                                    << "https://o.example.test/c1/project/shop/";
        // A blank slug counts as none, and the URL then points straight at the server's own port.
        QTest::newRow("no slug") << QString() << "  "
                                 << "http://127.0.0.1:8123/";
    }
    void buildsCodeServerUrls()
    {
        QFETCH(QString, overview);
        QFETCH(QString, slug);
        platform::MemoryPreferenceStore preferences;
        if (!overview.isEmpty())
            preferences.setValue(kUrlKey, overview);
        RemoteDevelopmentConfigService config(preferences);
        awaitTask(config.initialize());
        // Port 8123 shows up only in the "no slug" row; with a slug the URL goes through the
        // overview address.
        QTEST(config.codeServerUrl(8123, slug), "url");
    }

    void notifiesBeforeItStores()
    {
        platform::MemoryPreferenceStore preferences;
        RemoteDevelopmentConfigService config(preferences);
        awaitTask(config.initialize());
        // Connected after initialize(), so the list holds only what the setters cause.
        Listener listener(config, preferences);

        awaitTask(config.setNetworkAccess(Access::localhost));
        // The store was still empty when the signal came; the mode is found there only once the
        // task is done. A listener must therefore ask the service, not the store.
        QCOMPARE(listener.storedAtNotice, QStringList { QStringLiteral("-") });
        QCOMPARE(preferences.value(kAccessKey), QStringLiteral("localhost"));

        // The same mode again changes nothing.
        awaitTask(config.setNetworkAccess(Access::localhost));
        QCOMPARE(listener.storedAtNotice.size(), 1);
    }

    void trimsAndClearsTheCloudTexts()
    {
        platform::MemoryPreferenceStore preferences;
        RemoteDevelopmentConfigService config(preferences);
        awaitTask(config.initialize());
        QSignalSpy changed(&config, &RemoteDevelopmentConfigService::changed);

        awaitTask(config.setCloudPublicHostname(QStringLiteral(" host ")));
        QCOMPARE(config.cloudPublicHostname(), QStringLiteral("host"));
        QCOMPARE(preferences.value(kHostKey), QStringLiteral("host"));
        QCOMPARE(changed.size(), 1);

        // The same text, trimmed: nothing happens.
        preferences.setValue(kHostKey, QStringLiteral("marker"));
        // The comparison is with the service's own value "host", not with the store: "marker"
        // would differ and cause a signal. That it survives shows that nothing was written either.
        awaitTask(config.setCloudPublicHostname(QStringLiteral("host ")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(preferences.value(kHostKey), QStringLiteral("marker"));

        // Empty clears the value and the stored text.
        awaitTask(config.setCloudPublicHostname(QStringLiteral("  ")));
        QCOMPARE(config.cloudPublicHostname(), std::nullopt);
        QVERIFY(!preferences.contains(kHostKey));
        QCOMPARE(changed.size(), 2);

        awaitTask(config.setCloudOverviewUrl(QStringLiteral(" https://o.example.test/ ")));
        QCOMPARE(preferences.value(kUrlKey), QStringLiteral("https://o.example.test/"));
        QCOMPARE(changed.size(), 3);
        // An unset value differs from the empty text.
        awaitTask(config.setCloudOverviewUrl({}));
        awaitTask(config.setCloudOverviewUrl({}));
        // Both clearing calls notify, taking the count from 3 to 5, although the second one finds
        // the value already unset.
        QCOMPARE(changed.size(), 5);
        QVERIFY(!preferences.contains(kUrlKey));
    }

    void failsOnABadPortSettingOrOverviewUrl()
    {
        platform::MemoryPreferenceStore preferences;
        // No mode is stored, so the service is in cloud mode, where this host needs the gateway
        // port.
        preferences.setValue(kHostKey, QStringLiteral("c1.gateway.corvane.localhost"));
        RemoteDevelopmentConfigService config(preferences);
        awaitTask(config.initialize());
        core::BuildSettings settings = core::BuildSettings::compiled();
        settings.set(core::BuildSettings::gatewayLocalPort, QStringLiteral("port"));
        // The override comes after initialize() and still takes effect, so the port is read when a
        // URL is built.
        core::BuildSettings::overrideForTesting(settings);
        QVERIFY_THROWS_EXCEPTION(core::StateError, config.overviewUrl());
        // With a slug the URL is built on the overview URL and fails for the same reason.
        QVERIFY_THROWS_EXCEPTION(core::StateError, config.codeServerUrl(9001, QStringLiteral("shop")));
        // Other modes do not need the setting.
        awaitTask(config.setNetworkAccess(Access::localhost));
        QCOMPARE(config.overviewUrl(), QStringLiteral("http://127.0.0.1:9400/"));

        awaitTask(config.setNetworkAccess(Access::cloud));
        // The setter accepts the text as it is; the bad port only shows when the label is derived.
        // As the overview URL goes before the hostname, the broken gateway setting plays no part
        // here.
        awaitTask(config.setCloudOverviewUrl(QStringLiteral("https://o.example.test:port/")));
        QVERIFY_THROWS_EXCEPTION(core::AppException, config.serverDomainLabel());
    }
};

CORVANE_TEST_MAIN(TestRemoteDevelopmentConfig)

#include "tst_remote_development_config.moc"
