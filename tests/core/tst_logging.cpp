#include "core/async.h"
#include "core/build_settings.h"
#include "core/crash_report_client.h"
#include "core/log_redaction.h"
#include "core/qb_logger.h"
#include "core/sentry_bootstrap.h"
#include "core/signal_wait.h"
#include "fakes/http/fake_http_peer.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QThread>
#include <QtTest>

using namespace corvane::core;

namespace {

QMutex g_qtMessagesLock;
QStringList g_qtMessages;

void recordQtMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const QMutexLocker lock(&g_qtMessagesLock);
    g_qtMessages.append(message);
}

} // namespace

class TestLogging : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void redaction_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("logged");
        // Credentials go.
        QTest::newRow("bearer header") << "Authorization: Bearer abc.DEF-123"
                                       << "Authorization: Bearer [redacted]";
        QTest::newRow("jwt") << "token eyJhbGciOi.eyJzdWIiOiIx.c2lnbmF0dXJl seen"
                             << "token [redacted] seen";
        QTest::newRow("code in a URL") << "GET /auth/callback?code=s3cr3t&state=ok"
                                       << "GET /auth/callback?code=[redacted]&state=ok";
        QTest::newRow("token request form")
            << "grant_type=authorization_code&client_id=app&code=abc123&code_verifier=v3r1f13r"
            << "grant_type=authorization_code&client_id=app&code=[redacted]&code_verifier=[redacted]";
        QTest::newRow("form beginning with the code") << "code=abc123&state=x"
                                                      << "code=[redacted]&state=x";
        QTest::newRow("id token hint") << "logout?id_token_hint=zzz999&x=1"
                                       << "logout?id_token_hint=[redacted]&x=1";
        QTest::newRow("json member") << "{\"refreshToken\": \"rt-777\"}"
                                     << "{\"refreshToken\": \"[redacted]\"}";
        QTest::newRow("url user info") << "https://oauth2:glpat-xyz@git.example.test/a.git"
                                       << "https://[redacted]@git.example.test/a.git";
        QTest::newRow("url token as user") << "clone https://ghp_abc123@github.example.test/x.git failed"
                                           << "clone https://[redacted]@github.example.test/x.git failed";
        QTest::newRow("private token header") << "PRIVATE-TOKEN: glpat-abc"
                                              << "PRIVATE-TOKEN: [redacted]";
        QTest::newRow("password") << "login with password=hunter2 refused"
                                  << "login with password=[redacted] refused";
        // What the reader needs stays.
        QTest::newRow("exit code") << "Exit code: 127"
                                   << "Exit code: 127";
        QTest::newRow("npm error code") << "npm ERR! code ENOENT"
                                        << "npm ERR! code ENOENT";
        QTest::newRow("word containing code") << "Unicode: ok"
                                              << "Unicode: ok";
        QTest::newRow("code member outside a URL") << "failed with error code=E42"
                                                   << "failed with error code=E42";
        QTest::newRow("basic as a word") << "Basic authentication is not supported"
                                         << "Basic authentication is not supported";
        QTest::newRow("plain log line") << "[AuthSession] Organization switch to org-1 failed (HTTP 500)"
                                        << "[AuthSession] Organization switch to org-1 failed (HTTP 500)";
        QTest::newRow("mail address in a URL query") << "https://example.test/help?mail=a@b.test"
                                                     << "https://example.test/help?mail=a@b.test";
    }
    void redaction()
    {
        QFETCH(QString, line);
        QFETCH(QString, logged);
        QCOMPARE(redactSecrets(line), logged);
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
        // Qt's own complaints (a network manager used from the wrong thread)
        // land here: the handler in front of ours passes every message on.
        g_qtMessages.clear();
        const QtMessageHandler outer = qInstallMessageHandler(recordQtMessage);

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

        // A framework error written on another thread (a worker of Qt or of
        // the keychain library) is reported from the main thread, where the
        // client's network manager lives.
        QThread* worker = QThread::create([] { qCritical("QSocketNotifier: Invalid socket on a worker"); });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QTRY_COMPARE(service.requestCount(), 3);
        QVERIFY(service.lastRequest().body.contains("Invalid socket on a worker"));
        QVERIFY2(!g_qtMessages.join(u'\n').contains(QStringLiteral("different thread")),
            qPrintable(g_qtMessages.join(u'\n')));

        // An uncaught asynchronous error is reported once; the previous
        // handler (the log) still runs, and its log entry is not sent again.
        QList<QbLogger::Record> records;
        QbLogger::setSinkForTesting([&](const QbLogger::Record& r) { records.append(r); });
        spawnDetached([]() -> QCoro::Task<> {
            co_await corvane::core::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error("escaped");
        }());
        QTRY_COMPARE(records.size(), 1);
        QTRY_COMPARE(service.requestCount(), 4);
        QTest::qWait(200); // a second report would be on its way by now
        QCOMPARE(service.requestCount(), 4);
        QVERIFY(service.lastRequest().body.contains("escaped"));
        QbLogger::setSinkForTesting({});
        SentryBootstrap::resetForTesting();
        qInstallMessageHandler(outer);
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
            co_await corvane::core::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error("lost in the background");
        }());
        QTRY_COMPARE(seen, QStringList { QStringLiteral("lost in the background") });
        setUncaughtErrorHandler(previous);
    }
};

CORVANE_TEST_MAIN(TestLogging)
#include "tst_logging.moc"
