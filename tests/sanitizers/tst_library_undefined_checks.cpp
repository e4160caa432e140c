/*
 * Runs a small program in a child process for each data row and judges it by its exit, its output
 * and its errors. A child is needed because the sanitizer's report ends the process. The row's
 * flag picks the expectation: a failed exit with a report, or a normal exit with exact output and
 * no errors.
 */
#include "support/condition_wait.h"
#include "support/test_environment.h"

#include <QProcess>
#include <QtTest>

#include <limits>

// UndefinedBehaviorSanitizer reports an undefined operation of a header
// template that the app's library reaches, even when the test that loads the
// library has an unchecked copy of the same function: the library calls its
// own copy.
class TestLibraryUndefinedChecks final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void overflowInTemplateReachedFromLibrary_data();
    void overflowInTemplateReachedFromLibrary();
};

void TestLibraryUndefinedChecks::overflowInTemplateReachedFromLibrary_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("overflows");

    QTest::newRow("in range") << 40 << 2 << false;
    // The caller's own sum is 1073741823 + 0, so only the library's addition overflows.
    QTest::newRow("signed overflow") << std::numeric_limits<int>::max() << 1 << true;
}

void TestLibraryUndefinedChecks::overflowInTemplateReachedFromLibrary()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(bool, overflows);

    QProcess caller;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // By default the sanitizer reports and goes on, and the exit code would be 0.
    environment.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("halt_on_error=1"));
    caller.setProcessEnvironment(environment);
    caller.start(QStringLiteral(CORVANE_SUM_CALLER), { QString::number(a), QString::number(b) });
    QVERIFY(caller.waitForFinished(corvane::testing::conditionWaitMs));
    const QString errors = QString::fromLocal8Bit(caller.readAllStandardError());

    if (overflows) {
        QVERIFY2(caller.exitStatus() != QProcess::NormalExit || caller.exitCode() != 0, qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("template_sum.h")), qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("signed integer overflow")), qPrintable(errors));
    } else {
        QCOMPARE(caller.exitStatus(), QProcess::NormalExit);
        QCOMPARE(caller.exitCode(), 0);
        // The caller's copy adds 40 / 2 and 2 / 2, the library 40 and 2.
        QCOMPARE(caller.readAllStandardOutput(), QByteArrayLiteral("21 42\n"));
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }
}

CORVANE_TEST_MAIN(TestLibraryUndefinedChecks)
#include "tst_library_undefined_checks.moc"
