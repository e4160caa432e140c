#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// A test that links Qt Widgets runs under a QApplication, any other under a
// QGuiApplication (the services paint images and read fonts, never a widget).
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#define CORVANE_TEST_APPLICATION(argc, argv)                                                                           \
    QApplication application(argc, argv);                                                                              \
    QTEST_DISABLE_KEYPAD_NAVIGATION
#else
#include <QGuiApplication>
#define CORVANE_TEST_APPLICATION(argc, argv) QGuiApplication application(argc, argv);
#endif

namespace corvane::testing {

// Gives the test process a fresh HOME and XDG folders in a temporary folder,
// so no test touches the real home folder. Child processes inherit them.
class TestEnvironment final {
public:
    TestEnvironment();

    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};

// The name of this process's account, as the system's "id -un" reads it
// (empty when it finds none).
QString processAccountName();
// The rows of a test whose USER does not name the process's account: the
// column "user" holds the value of USER, none where it is not set (blanks,
// sudo's "#0" for user id 0, another account of this system, shell
// characters).
void addEnvironmentUserRows();

} // namespace corvane::testing

// main() of a test: the isolated environment, an application object and the
// test class.
#define CORVANE_TEST_MAIN(TestClass)                                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        corvane::testing::TestEnvironment environment;                                                                 \
        CORVANE_TEST_APPLICATION(argc, argv)                                                                           \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
