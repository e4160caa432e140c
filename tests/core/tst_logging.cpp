#include "core/async.h"
#include "core/build_settings.h"
#include "core/crash_report_client.h"
#include "core/log_redaction.h"
#include "core/qb_logger.h"
#include "core/sentry_bootstrap.h"
#include "fakes/http/fake_http_peer.h"
#include "support/test_environment.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace corvane::core;

class TestLogging : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void redaction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        QTest::newRow("bearer header") << "Authorization: Bearer abc.DEF-123"
                                       << "abc.DEF-123";
        QTest::newRow("jwt") << "token eyJhbGciOi.eyJzdWIiOiIx.c2lnbmF0dXJl seen"
                             << "eyJzdWIiOiIx";
        QTest::newRow("query member") << "GET /cb?code=s3cr3t&state=ok"
                                      << "s3cr3t";
        QTest::newRow("id token hint") << "logout?id_token_hint=zzz999&x=1"
                                       << "zzz999";
        QTest::newRow("json member") << "{\"refreshToken\": \"rt-777\"}"
                                     << "rt-777";
        QTest::newRow("url user info") << "https://oauth2:glpat-xyz@git.example.test/a.git"
                                       << "glpat-xyz";
        QTest::newRow("private token header") << "PRIVATE-TOKEN: glpat-abc"
                                              << "glpat-abc";
    }
    void redaction()
    {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        const QString safe = redactSecrets(text);
        QVERIFY2(!safe.contains(secret), qPrintable(safe));
        QVERIFY(safe.contains(QStringLiteral("[redacted]")));
    }

    void plainTextIsKept()
    {
        const QString text = QStringLiteral("[AuthSession] Organization switch to org-1 failed (HTTP 500)");
        QCOMPARE(redactSecrets(text), text);
    }

    void recordsCarryNoToken()
    {
        QList<QbLogger::Record> records;
        QbLogger::setSinkForTesting([&](const QbLogger::Record& r) { records.append(r); });
        QbLogger::info(QStringLiteral("[AuthSession] refresh with refresh_token=rt-1"));
        QbLogger::error(
            QStringLiteral("[AuthSession] failed"), std::make_exception_ptr(std::runtime_error("401 for Bearer at-2")));
        QbLogger::setSinkForTesting({});
        QCOMPARE(records.size(), 2);
        QVERIFY(!records.at(0).message.contains(QStringLiteral("rt-1")));
        QVERIFY(!records.at(1).errorText.contains(QStringLiteral("at-2")));
    }

    void crashReportingFollowsTheDsn_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("not-configured") << "not-configured" << false;
        QTest::newRow("set") << "https://key@errors.example.test/42" << true;
    }
    void crashReportingFollowsTheDsn()
    {
        QFETCH(QString, dsn);
        QFETCH(bool, enabled);
        BuildSettings settings;
        settings.setCrashReportingDsn(dsn);
        BuildSettings::overrideForTesting(settings);
        QCOMPARE(SentryBootstrap::enabled(), enabled);
        BuildSettings::overrideForTesting(std::nullopt);
    }

    void dsnParsing_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("endpoint"); // empty: refused
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "https://pub@errors.example.test/42"
                               << "https://errors.example.test/api/42/envelope/"
                               << "pub";
        QTest::newRow("port and path") << "http://pub@127.0.0.1:9000/sub/7"
                                       << "http://127.0.0.1:9000/sub/api/7/envelope/"
                                       << "pub";
        QTest::newRow("no key") << "https://errors.example.test/42"
                                << ""
                                << "";
        QTest::newRow("no project") << "https://pub@errors.example.test/"
                                    << ""
                                    << "";
        QTest::newRow("other scheme") << "ftp://pub@errors.example.test/42"
                                      << ""
                                      << "";
    }
    void dsnParsing()
    {
        QFETCH(QString, dsn);
        QFETCH(QString, endpoint);
        QFETCH(QString, key);
        const auto parsed = CrashReportClient::parseDsn(dsn);
        QCOMPARE(parsed.has_value(), !endpoint.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->envelopeUrl.toString(), endpoint);
            QCOMPARE(parsed->publicKey, key);
        }
    }

    void envelopeCarriesTheHintAndNoToken()
    {
        CrashReportClient client(*CrashReportClient::parseDsn(QStringLiteral("https://pub@errors.example.test/42")),
            QStringLiteral("corvane-app@1.0.0"));
        const QByteArray envelope = client.envelope(
            { QStringLiteral("std::runtime_error"), QStringLiteral("refresh failed for refresh_token=rt-9"),
                QStringLiteral("#0 a\n#1 b"), QStringLiteral("[AuthSession] Bearer at-1 refused") });
        const QList<QByteArray> lines = envelope.split('\n');
        QCOMPARE(lines.size(), 4); // header, item header, event, trailing newline
        const QJsonObject event = QJsonDocument::fromJson(lines.at(2)).object();
        QCOMPARE(
            QJsonDocument::fromJson(lines.at(1)).object().value(QStringLiteral("length")).toInt(), lines.at(2).size());
        const QString hint
            = event.value(QStringLiteral("extra")).toObject().value(QStringLiteral("qb_hint")).toString();
        QVERIFY(hint.startsWith(QStringLiteral("[AuthSession]")));
        QVERIFY(!envelope.contains("rt-9"));
        QVERIFY(!envelope.contains("at-1"));
        QCOMPARE(event.value(QStringLiteral("release")).toString(), QStringLiteral("corvane-app@1.0.0"));

        const QByteArray noHint = client.envelope({ QStringLiteral("E"), QStringLiteral("v"), {}, {} });
        QVERIFY(!noHint.contains("qb_hint"));
    }

    void enabledCrashReportingSendsLoggedErrorsAndUncaughtOnes()
    {
        corvane::testing::FakeHttpPeer service;
        service.reply("POST", QStringLiteral("/api/42/envelope/"), corvane::net::HttpResponse::text(200, QString()));
        BuildSettings settings;
        QUrl dsn = service.url(QStringLiteral("/42"));
        dsn.setUserName(QStringLiteral("public-key"));
        settings.setCrashReportingDsn(dsn.toString());
        BuildSettings::overrideForTesting(settings);

        bool bodyRan = false;
        std::function<QCoro::Task<>()> body = [&bodyRan]() -> QCoro::Task<> {
            bodyRan = true;
            co_return;
        };
        auto run = SentryBootstrap::run(std::move(body));
        QTRY_VERIFY(bodyRan);

        // A log entry without an error object stays local.
        QbLogger::error(QStringLiteral("[Test] plain error"));
        // One with an error object becomes a report with its text as hint.
        QbLogger::error(QStringLiteral("[Test] refresh failed"), std::make_exception_ptr(std::runtime_error("boom")));
        QTRY_COMPARE(service.requestCount(), 1);
        const corvane::net::HttpRequest report = service.lastRequest();
        QVERIFY(report.header("x-sentry-auth").contains("sentry_key=public-key"));
        const QJsonObject event = QJsonDocument::fromJson(report.body.split('\n').at(2)).object();
        QCOMPARE(event.value(QStringLiteral("extra")).toObject().value(QStringLiteral("qb_hint")).toString(),
                 QStringLiteral("[Test] refresh failed"));

        // A framework error (Qt's critical messages) is reported with the
        // stack at the handler.
        qCritical("QPainter::begin: Paint device returned engine == 0");
        QTRY_COMPARE(service.requestCount(), 2);
        QVERIFY(service.lastRequest().body.contains("\"frames\""));

        // An uncaught asynchronous error is reported once; the previous
        // handler (the log) still runs.
        QList<QbLogger::Record> records;
        QbLogger::setSinkForTesting([&](const QbLogger::Record& r) { records.append(r); });
        spawnDetached([]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error("escaped");
        }());
        // Reported by the handler and once more by the log entry it leads to.
        QTRY_COMPARE(service.requestCount(), 4);
        QCOMPARE(records.size(), 1);
        QbLogger::setSinkForTesting({});
        SentryBootstrap::resetForTesting();
        BuildSettings::overrideForTesting(std::nullopt);
    }

    void uncaughtAsyncErrorsReachTheHandler()
    {
        QStringList seen;
        const UncaughtErrorHandler previous = setUncaughtErrorHandler([&](std::exception_ptr error, const QString&) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                seen.append(QString::fromUtf8(e.what()));
            }
        });
        spawnDetached([]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error("lost in the background");
        }());
        QTRY_COMPARE(seen, QStringList { QStringLiteral("lost in the background") });
        setUncaughtErrorHandler(previous);
    }
};

CORVANE_TEST_MAIN(TestLogging)
#include "tst_logging.moc"
