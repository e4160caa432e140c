// scripts/run-app.sh chooses between the local demo and a deployment (seen
// through its dry run), and the demo's stand-in for xdg-open sends pages to
// the user's own browser session or, without a browser, prints how to sign in;
// anything else (a folder) goes to the real xdg-open further down the PATH.

#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSourceDir = QStringLiteral(CORVANE_SOURCE_DIR);

// The defaults double as the result for a program that gave none: exit code -1 with both texts
// empty, which the comparisons with 0 or 2 below reject.
struct Run {
    int exitCode = -1;
    QString output;
    QString errors;
};

Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(kSourceDir);
    process.start(program, arguments);
    // False both when the program could not start and when it is still running after 20 seconds. A
    // process still running is killed as the QProcess goes out of scope.
    if (!process.waitForFinished(20000))
        return {};
    return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

// Keeps the caller's environment, PATH included, but takes out the variables that decide the
// script's mode, ports, display and opener, so a developer's own shell cannot change the outcome.
// Tests insert just the ones they are about.
QProcessEnvironment cleanEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "CORVANE_CMAKE_ARGS", "CORVANE_DEMO_PORT", "CORVANE_DEMO_SCENARIO", "DISPLAY",
             "WAYLAND_DISPLAY", "CORVANE_DEMO_OPENER", "CORVANE_DEMO_USER_ENV" })
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

class TestRunAppScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In the first three columns an empty string leaves the variable unset. The expected texts are
    // substrings of the dry run's output; a trailing newline in one pins the end of the line, so
    // extra arguments there would fail the row.
    void choosesDemoOrDeployment_data()
    {
        QTest::addColumn<QString>("cmakeArgs");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");

        // The demo's ports follow from one base: %1 is the base, %2 is base + 2 and %3 is base +
        // 3, so 7410 gives 7412 and 7413. arg() fills the lowest marker left in all its places,
        // which covers both uses of %2.
        const QString demoConfigure = "configure: cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release "
                                      "-DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_DEMO_PEERS=ON "
                                      "-DCORVANE_API_BASE_URL=http://127.0.0.1:%1 "
                                      "-DHOMEPAGE_BASE_URL=http://127.0.0.1:%2 "
                                      "-DFRONTEND_URL=http://127.0.0.1:%2/app "
                                      "-DGIT_API_BASE_URL=http://127.0.0.1:%3/api/v4 "
                                      "-DCORVANE_SUPPORT_EMAIL=support@example.test";
        QTest::newRow("demo without deployment settings")
            << ""
            << ""
            << "" << QStringList()
            << QStringList { "mode: demo\n", demoConfigure.arg(7410).arg(7412).arg(7413) + "\n",
                   "peers: build/demo/bin/corvane-demo-peers --base-port 7410 "
                   "--scenario tests/fakes/demo/demo-scenario.json\n",
                   "home: build/demo/home\n", "app: xvfb-run -a -s -screen 0 1280x800x24 build/demo/bin/corvane-app\n" }
            << QStringList { "workspace files" };
        // The trailing space in the base-port text keeps a longer number such as 81000 from
        // matching. With DISPLAY set, the app starts directly.
        QTest::newRow("demo on other ports, on a display")
            << ""
            << "8100"
            << ":3" << QStringList()
            << QStringList { demoConfigure.arg(8100).arg(8102).arg(8103) + "\n", "--base-port 8100 ",
                   "app: build/demo/bin/corvane-app\n" }
            << QStringList { "xvfb-run" };
        // A build number alone does not turn the run into a deployment; it is appended after the
        // demo's own options.
        QTest::newRow("demo with other settings")
            << "-DCORVANE_BUILD_NUMBER=57"
            << ""
            << "" << QStringList()
            << QStringList { "mode: demo\n",
                   "-DCORVANE_SUPPORT_EMAIL=support@example.test -DCORVANE_BUILD_NUMBER=57\n" }
            << QStringList {};
        QTest::newRow("demo in workspace mode")
            << ""
            << ""
            << "" << QStringList { "--workspace-mode" }
            << QStringList { "workspace files: build/demo/bin/corvane-demo-peers --base-port 7410 --scenario "
                             "tests/fakes/demo/demo-scenario.json --write-workspace-files build/demo/workspace-home\n",
                   "home: build/demo/workspace-home\n", "build/demo/bin/corvane-app --workspace-mode\n" }
            << QStringList {};
        // An API address turns the run into a deployment: its own build folder, the given settings
        // in place of the demo's, and the link handed on to the app. The absent texts make sure no
        // local server or demo home is mixed in.
        QTest::newRow("deployment")
            << "-DCORVANE_API_BASE_URL=https://api.example.test -DFRONTEND_URL=https://app.example.test"
            << ""
            << "" << QStringList { "corvane://open-project?projectId=p1" }
            << QStringList { "mode: deployment\n",
                   "configure: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release "
                   "-DCORVANE_BUILD_TESTS=OFF -DCORVANE_API_BASE_URL=https://api.example.test "
                   "-DFRONTEND_URL=https://app.example.test\n",
                   "build/release/bin/corvane-app corvane://open-project?projectId=p1\n" }
            << QStringList { "127.0.0.1", "peers:", "home:", "DEMO" };
        // CMake also accepts a space after -D and a type after the name, so this spelling has to
        // be recognised too. The demo port is set to show that it does not pull the run back to
        // the demo.
        QTest::newRow("deployment with a typed setting")
            << "-D CORVANE_API_BASE_URL:STRING=https://api.example.test"
            << "8100"
            << "" << QStringList() << QStringList { "mode: deployment\n" } << QStringList { "127.0.0.1" };
    }

    void choosesDemoOrDeployment()
    {
        QFETCH(QString, cmakeArgs);
        QFETCH(QString, port);
        QFETCH(QString, display);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);

        QProcessEnvironment environment = cleanEnvironment();
        if (!cmakeArgs.isEmpty())
            environment.insert("CORVANE_CMAKE_ARGS", cmakeArgs);
        if (!port.isEmpty())
            environment.insert("CORVANE_DEMO_PORT", port);
        if (!display.isEmpty())
            environment.insert("DISPLAY", display);
        const Run result = run("bash", QStringList { "scripts/run-app.sh", "--dry-run" } + arguments, environment);
        QCOMPARE(result.exitCode, 0);
        for (const QString& text : expected)
            QVERIFY2(result.output.contains(text), qPrintable(result.output + "\nlacks: " + text));
        for (const QString& text : absent)
            QVERIFY2(!result.output.contains(text), qPrintable(result.output + "\nholds: " + text));
    }

    void refusesABadDemoPort()
    {
        QProcessEnvironment environment = cleanEnvironment();
        // A valid port by itself, but the demo also needs base + 3: 65533 + 3 = 65536, one above
        // the highest port, 65535.
        environment.insert("CORVANE_DEMO_PORT", "65533");
        const Run result = run("bash", { "scripts/run-app.sh", "--dry-run" }, environment);
        // Exactly 2 tells a refusal from the -1 of a program that gave no result; the empty output
        // shows that no part of the plan was printed first.
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.errors.contains("CORVANE_DEMO_PORT"));
        QVERIFY(result.output.isEmpty());
    }

    void headlessBrowserPrintsHowToSignIn()
    {
        const QString standIn = kSourceDir + "/tests/fakes/demo/demo-xdg-open.sh";
        const QString authorize = "http://127.0.0.1:7411/application/o/authorize/?client_id=corvane-desktop"
                                  "&state=it's";
        const Run signIn = run(standIn, { authorize }, cleanEnvironment());
        QCOMPARE(signIn.exitCode, 0);
        // Inside single quotes a shell needs '\'' for an apostrophe: close, escaped quote, reopen.
        // So it's becomes it'\''s, and the pasted command still passes one whole URL with
        // consent=approve added to its query.
        QVERIFY2(signIn.errors.contains("curl -sL 'http://127.0.0.1:7411/application/o/authorize/"
                                        "?client_id=corvane-desktop&state=it'\\''s&consent=approve'\n"),
            qPrintable(signIn.errors));

        // A page whose query can hold a token is named without it.
        const Run signOut = run(standIn,
            { "http://127.0.0.1:7411/application/o/corvane/end-session/?client_id=c&id_token_hint=secret-id-token" },
            cleanEnvironment());
        // The space after the path shows that the address was cut before the question mark.
        QVERIFY(signOut.errors.contains("http://127.0.0.1:7411/application/o/corvane/end-session/ "));
        QVERIFY(!signOut.errors.contains("secret-id-token"));
    }

    void browserOpensInTheUsersSession()
    {
        QTemporaryDir folder;
        const QString opener = folder.filePath("opener");
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The dash form prints unset just for a variable that does not exist; an empty one would
        // print nothing. $0.seen lands beside the script.
        script.write("#!/bin/sh\necho \"$HOME|$XDG_RUNTIME_DIR|${XDG_CONFIG_HOME-unset}|$1\" > \"$0.seen\"\n");
        // Flushes the text and releases the file: Linux refuses to execute a file that is still
        // open for writing.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QProcessEnvironment environment = cleanEnvironment();
        environment.insert("HOME", folder.filePath("demo-home"));
        environment.insert("XDG_CONFIG_HOME", folder.filePath("demo-home/.config"));
        environment.insert("XDG_RUNTIME_DIR", folder.filePath("demo-run"));
        environment.insert("CORVANE_DEMO_OPENER", opener);
        // One declare line per variable, the form in which bash lists its exports. XDG_CONFIG_HOME
        // is not among them, so the demo's value has to be removed, not merely left alone, for the
        // opener to report unset.
        environment.insert(
            "CORVANE_DEMO_USER_ENV", "declare -x HOME=\"/home/lena\"\ndeclare -x XDG_RUNTIME_DIR=\"/run/user/1000\"");
        const Run result
            = run(kSourceDir + "/tests/fakes/demo/demo-xdg-open.sh", { "http://127.0.0.1:7412/de/docs/" }, environment);
        QCOMPARE(result.exitCode, 0);
        QFile written(opener + ".seen");
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("/home/lena|/run/user/1000|unset|http://127.0.0.1:7412/de/docs/\n"));
    }

    void otherTargetsGoToTheRealOpener_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("realOpener");
        QTest::addColumn<int>("realStatus");
        QTest::addColumn<int>("exitCode");

        QTest::newRow("folder") << "/home/lena/projects/site" << true << 0 << 0;
        QTest::newRow("file URL") << "file:///home/lena/projects/site" << true << 0 << 0;
        QTest::newRow("the opener fails") << "/home/lena/projects/site" << true << 4 << 4;
        QTest::newRow("no opener") << "/home/lena/projects/site" << false << 0 << -1;
    }

    void otherTargetsGoToTheRealOpener()
    {
        QFETCH(QString, target);
        QFETCH(bool, realOpener);
        QFETCH(int, realStatus);
        QFETCH(int, exitCode);

        // As scripts/run-app.sh sets it up: the stand-in first on the PATH,
        // reached through a link; the desktop's own xdg-open after it.
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath("browser") && QDir(folder.path()).mkpath("desktop"));
        const QString standIn = folder.filePath("browser/xdg-open");
        QVERIFY(QFile::link(kSourceDir + "/tests/fakes/demo/demo-xdg-open.sh", standIn));
        const QString real = folder.filePath("desktop/xdg-open");
        if (realOpener) {
            QFile script(real);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // %1 becomes the exit status, so realStatus 4 ends the script with exit 4; the shell's
            // $1 is no marker for arg().
            script.write(
                QStringLiteral("#!/bin/sh\necho \"$HOME|$1\" > \"$0.seen\"\nexit %1\n").arg(realStatus).toUtf8());
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }

        QProcessEnvironment environment = cleanEnvironment();
        // Just these two folders, so an xdg-open installed on the machine is not on this PATH and
        // the row without an opener really has none.
        environment.insert("PATH", folder.filePath("browser") + ":" + folder.filePath("desktop"));
        environment.insert("HOME", folder.filePath("demo-home"));
        environment.insert("CORVANE_DEMO_USER_ENV", "declare -x HOME=\"/home/lena\"");
        const Run result = run("/bin/bash", { standIn, target }, environment);
        QVERIFY2(!result.errors.contains("No browser here"), qPrintable(result.errors));
        if (!realOpener) {
            // Nothing opened: a failure the app can tell.
            QVERIFY(result.exitCode != 0);
            // A timeout in run() also gives a nonzero code, but with empty errors; the target in
            // the message proves a real refusal.
            QVERIFY2(result.errors.contains(target), qPrintable(result.errors));
            return;
        }
        QCOMPARE(result.exitCode, exitCode);
        // Opened in the user's own session, like the pages.
        QFile seen(real + ".seen");
        QVERIFY(seen.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(seen.readAll()), "/home/lena|" + target + "\n");
    }
};

CORVANE_TEST_MAIN(TestRunAppScript)
#include "tst_run_app_script.moc"
