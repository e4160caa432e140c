#include "core/app_version_info.h"
#include "core/apple_script_quote.h"
#include "core/home_directory.h"
#include "core/json_format_error.h"
#include "core/ordered_json_object.h"
#include "core/shell_quote.h"
#include "core/signal_wait.h"
#include "core/version_compare.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include <QProcess>
#include <QtTest>

using namespace corvane::core;
using corvane::testing::awaitTask;

namespace {

// Waits for the sender's objectNameChanged() and counts how often the
// coroutine went on.
QCoro::Task<bool> waitForRename(QObject* sender, std::chrono::milliseconds limit, int* wentOn)
{
    const bool signalled = co_await waitForSignal(sender, &QObject::objectNameChanged, limit);
    ++*wentOn;
    co_return signalled;
}

} // namespace

class TestSharedHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compareVersions_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal") << "1.2.3"
                               << "1.2.3" << 0;
        QTest::newRow("padding") << "1.2"
                                 << "1.2.0" << 0;
        QTest::newRow("numeric, not text") << "1.10.0"
                                           << "1.9.9" << 1;
        QTest::newRow("lower") << "1.9.9"
                               << "1.10.0" << -1;
        QTest::newRow("unreadable piece counts 0") << "1.0-beta"
                                                   << "1.0" << 0;
        QTest::newRow("unreadable against one") << "1.0-beta"
                                                << "1.1" << -1;
        QTest::newRow("blanks trimmed") << " 2 . 1 "
                                        << "2.1" << 0;
        QTest::newRow("signed piece") << "1.+2"
                                      << "1.2" << 0;
        QTest::newRow("negative piece") << "1.-1"
                                        << "1.0" << -1;
        QTest::newRow("longer wins with non-zero tail") << "1.0.0.1"
                                                        << "1.0" << 1;
        QTest::newRow("empty is zero") << ""
                                       << "0.0" << 0;
    }
    void compareVersions()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, expected);
        QCOMPARE(corvane::core::compareVersions(left, right), expected);
        QCOMPARE(corvane::core::compareVersions(right, left), -expected);
    }

    void shellQuoteSurvivesARealShell_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("empty") << "";
        QTest::newRow("one single quote") << "'";
        QTest::newRow("spaces and quotes") << "it's a \"test\"";
        QTest::newRow("expansions") << "$HOME `id` $(id) ${x} * ? ~";
        QTest::newRow("separators") << "a; rm -rf / && b | c > d";
        QTest::newRow("backslashes") << "C:\\path\\'x'\\";
        QTest::newRow("newline") << "line1\nline2";
        QTest::newRow("unicode") << "Grüße ✓";
    }
    void shellQuoteSurvivesARealShell()
    {
        QFETCH(QString, word);
        QProcess bash;
        bash.start(
            QStringLiteral("/bin/bash"), { QStringLiteral("-c"), QStringLiteral("printf '%s' ") + shellQuote(word) });
        QVERIFY(bash.waitForFinished(10000));
        QCOMPARE(bash.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(bash.readAllStandardOutput()), word);
    }

    void shellQuoteForms()
    {
        QCOMPARE(shellQuote(QString()), QStringLiteral("''"));
        QCOMPARE(shellQuote(QStringLiteral("'")), QStringLiteral("''\\'''"));
    }

    // A text read and written back keeps its order at every depth and the
    // spelling of its values; only the blanks are laid out anew (and keys
    // are written as plain UTF-8).
    void orderedJsonReadsAndIndents_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("indented");
        QTest::newRow("order and spelling kept")
            << QByteArray("{ \"z\": 1.50, \"a\" : {\"y\":[1, \"x, }\\\" y\"],\"b\":{}}, \"\\u00e9\": [] }")
            << QByteArray("{\n  \"z\": 1.50,\n  \"a\": {\n    \"y\": [\n      1,\n      \"x, }\\\" y\"\n    ],\n"
                          "    \"b\": {}\n  },\n  \"\u00e9\": []\n}");
        QTest::newRow("empty object") << QByteArray(" {\n}\n") << QByteArray("{}");
    }
    void orderedJsonReadsAndIndents()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, indented);
        const OrderedJsonObject object = OrderedJsonObject::parse(text);
        QCOMPARE(object.toIndentedJson(), indented);
        QCOMPARE(OrderedJsonObject::parse(indented).toJson(), object.toJson());
    }

    void orderedJsonValuesAndReplacement()
    {
        OrderedJsonObject object = OrderedJsonObject::parse("{\"\\u00e9\":true,\"b\":{\"c\":[1]},\"d\":null}");
        QCOMPARE(object.keys(), (QStringList { QStringLiteral("\u00e9"), QStringLiteral("b"), QStringLiteral("d") }));
        QCOMPARE(object.value(QStringLiteral("\u00e9")), QJsonValue(true));
        QCOMPARE(object.value(QStringLiteral("b")).toObject().value(QStringLiteral("c")).toArray().size(), 1);
        QVERIFY(object.value(QStringLiteral("d")).isNull());
        QVERIFY(object.value(QStringLiteral("missing")).isUndefined());
        object.insert(QStringLiteral("\u00e9"), QJsonValue(false)).insert(QStringLiteral("new"), QJsonValue(1));
        QCOMPARE(object.toJson(), QByteArray("{\"\u00e9\":false,\"b\":{\"c\":[1]},\"d\":null,\"new\":1}"));
    }

    void orderedJsonRefusesWhatIsNoObject_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("list") << QByteArray("[1, 2]");
        QTest::newRow("comment") << QByteArray("{\n  // note\n  \"a\": 1\n}");
        QTest::newRow("trailing comma") << QByteArray("{\"a\": 1,}");
        QTest::newRow("empty") << QByteArray();
    }
    void orderedJsonRefusesWhatIsNoObject()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, OrderedJsonObject::parse(text));
    }

    void appleScriptLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "ls -l"
                               << "\"ls -l\"";
        QTest::newRow("quotes and backslashes") << "echo \"a\\b\""
                                                << "\"echo \\\"a\\\\b\\\"\"";
        QTest::newRow("empty") << ""
                               << "\"\"";
    }
    void appleScriptLiteral()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(corvane::core::appleScriptQuote(text), quoted);
    }

    void homeDirectoryRule()
    {
        // One rule for every caller: unset gives ".", an empty value stays.
        const QByteArray previous = qgetenv("HOME");
        qunsetenv("HOME");
        QCOMPARE(homeDirectory(), QStringLiteral("."));
        qputenv("HOME", QByteArray());
        QCOMPARE(homeDirectory(), QString());
        qputenv("HOME", "/home/ada");
        QCOMPARE(homeDirectory(), QStringLiteral("/home/ada"));
        qputenv("HOME", previous);
        QCOMPARE(homeDirectoryFrom(std::nullopt), QStringLiteral("."));
        QCOMPARE(homeDirectoryFrom(QString()), QString());
    }

    void versionLabel_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("label");
        QTest::newRow("with build") << "1.8.2"
                                    << "57"
                                    << "1.8.2-57";
        QTest::newRow("build 0") << "1.8.2"
                                 << "0"
                                 << "1.8.2";
        QTest::newRow("blank values") << " "
                                      << ""
                                      << "0.0.0";
    }
    void versionLabel()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, label);
        AppVersionInfo::resetForTesting();
        AppVersionInfo::initialize(version, build);
        AppVersionInfo::initialize(QStringLiteral("9.9.9"), QStringLiteral("9")); // ignored
        QCOMPARE(AppVersionInfo::versionLabel(), label);
    }

    // Waiting for a signal with a limit: whichever comes first decides, the
    // coroutine goes on from the event loop (not inside the signal), and
    // nothing of the wait reaches it afterwards, also when the signal and the
    // limit fall into the same turn of the event loop.
    void signalWait_data()
    {
        QTest::addColumn<bool>("renamed"); // by a timer started before the wait
        QTest::addColumn<int>("limitMs");
        QTest::newRow("signal before the limit") << true << 30000;
        QTest::newRow("limit before the signal") << false << 0;
        QTest::newRow("signal and limit in one turn") << true << 0;
    }
    void signalWait()
    {
        QFETCH(bool, renamed);
        QFETCH(int, limitMs);
        QObject sender;
        int wentOn = 0;
        int wentOnInsideTheSignal = -1;
        QTimer renamer;
        renamer.setSingleShot(true);
        QObject::connect(&renamer, &QTimer::timeout, &sender, [&] {
            sender.setObjectName(QStringLiteral("renamed"));
            wentOnInsideTheSignal = wentOn;
        });
        if (renamed)
            renamer.start(0);

        QCOMPARE(awaitTask(waitForRename(&sender, std::chrono::milliseconds(limitMs), &wentOn)), renamed);
        QCOMPARE(wentOn, 1);
        if (renamed)
            QCOMPARE(wentOnInsideTheSignal, 0);
        sender.setObjectName(QStringLiteral("renamed again"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(wentOn, 1);
    }
};

CORVANE_TEST_MAIN(TestSharedHelpers)
#include "tst_shared_helpers.moc"
