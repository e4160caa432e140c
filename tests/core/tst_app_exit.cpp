// The app's end, in a child process that runs the app library as the host
// does: whether the event loop ends (the window closed) or the process exits
// from inside it (Qt's X11 plugin when the display goes away), the end is
// clean: no service outlives, or is destroyed after, a static it touches,
// and the sanitizers have nothing to report.

#include "support/test_environment.h"

#include <QProcess>
#include <QtTest>

class TestAppExit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsCleanly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("exit(1) inside the event loop") << QStringLiteral("exit") << 1;
        QTest::newRow("the event loop ends") << QStringLiteral("quit") << 0;
    }
    void endsCleanly()
    {
        QFETCH(QString, how);
        QProcess child;
        child.setProgram(QStringLiteral(CORVANE_APP_EXIT_CHILD));
        child.setArguments({ how });
        child.start();
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(240000));
        const QByteArray output = child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(output.contains("started"), errors.right(4000).constData());
        for (const char* report : { "AddressSanitizer", "LeakSanitizer", "runtime error:" })
            QVERIFY2(!errors.contains(report), errors.right(8000).constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QTEST(child.exitCode(), "exitCode");
    }
};

CORVANE_TEST_MAIN(TestAppExit)
#include "tst_app_exit.moc"
