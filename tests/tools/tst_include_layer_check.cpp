// Runs tools/check_include_layers.py on small source trees: each row writes
// its own src/app (and a build folder with a generated header) and compares
// what the check prints.

#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file of the tree: its path below the tree's root, then its lines.
QString file(const QString& path, const QStringList& lines = {})
{
    // The first line break ends the path, which is where writeTree cuts. Without lines the entry
    // is the path and a bare line break.
    return path + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

// The name brings its own quotes or angle brackets, so each row chooses the form of its include.
QString include(const QString& name)
{
    return QStringLiteral("#include ") + name;
}

// Creates the folders as needed and stops at the first failure. Entries are written in list order,
// and a later entry with the same path replaces the earlier file, so a row can append a new
// version of a file from the common tree.
bool writeTree(const QString& root, const QStringList& files)
{
    for (const QString& entry : files) {
        const qsizetype end = entry.indexOf(QLatin1Char('\n'));
        const QString path = root + QLatin1Char('/') + entry.left(end);
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(entry.mid(end + 1).toUtf8() + '\n') < 0)
            return false;
    }
    return true;
}

} // namespace

// One test slot driven by rows: Qt Test calls the slot with the _data suffix first, then runs the
// other once for each row.
class TestIncludeLayerCheck final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reportsWhatRunsAgainstTheLayers_data();
    void reportsWhatRunsAgainstTheLayers();
};

void TestIncludeLayerCheck::reportsWhatRunsAgainstTheLayers_data()
{
    // The lines expected on standard output, in order. An empty list also asks for exit code 0 and
    // nothing on standard error.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");

    // Each include form the build resolves: beside the file, below src/app,
    // below src/, and a header the build generates.
    const QStringList oneWay {
        file(QStringLiteral("src/app/core/log.h")),
        file(QStringLiteral("src/app/net/server.h")),
        file(QStringLiteral("src/app/net/server.cpp"),
            { include(QStringLiteral("\"server.h\"")), include(QStringLiteral("<core/log.h>")) }),
        file(QStringLiteral("src/app/l10n/texts.h")),
        file(QStringLiteral("src/app/l10n/texts.cpp"), { include(QStringLiteral("\"app/core/log.h\"")) }),
        file(QStringLiteral("src/app/session/login.h")),
        file(QStringLiteral("src/app/session/login.cpp"),
            { include(QStringLiteral("\"net/server.h\"")), include(QStringLiteral("\"l10n/generated_texts.h\"")) }),
        file(QStringLiteral("src/app/ui/main_window_roles/roles.h"),
            { include(QStringLiteral("<QObject>")), include(QStringLiteral("\"session/login.h\"")) }),
        file(QStringLiteral("src/app/ui/projects/tab.cpp"),
            { include(QStringLiteral("\"ui/main_window_roles/roles.h\"")), include(QStringLiteral("<QWidget>")) }),
        file(QStringLiteral("src/app/ui/kit/button.h")),
        file(QStringLiteral("src/app/ui/kit/button.cpp"), { include(QStringLiteral("\"ui/theme/colors.h\"")) }),
        file(QStringLiteral("src/app/ui/theme/colors.h")),
        file(QStringLiteral("build/generated/l10n/generated_texts.h")),
    };
    // The tree the other rows build on. Its folders depend in one direction: net and l10n on core,
    // session on net and l10n, ui on session. It has to pass by itself, so that a report in
    // another row comes from the files that row adds.
    QTest::newRow("one way") << oneWay << QStringList {};

    // The new include gives core -> session, and the common tree already leads from session back
    // to core by two ways of equal length, through l10n and through net. The report names just the
    // one through l10n, so the choice between equal circles must stay stable.
    QTest::newRow("a back include below src/app")
        << (oneWay
               + QStringList { file(
                   QStringLiteral("src/app/core/log.cpp"), { include(QStringLiteral("<session/login.h>")) }) })
        << QStringList { QStringLiteral(
                             "core/log.cpp:1 includes session/login.h: closes a circle of folders in src/app"),
               QStringLiteral("    core -> session -> l10n -> core") };
    // The first line repeats the include as written, with its "app/" prefix, while the circle
    // names the folder alone.
    QTest::newRow("a back include below src/")
        << (oneWay
               + QStringList { file(
                   QStringLiteral("src/app/core/log.cpp"), { include(QStringLiteral("\"app/l10n/texts.h\"")) }) })
        << QStringList { QStringLiteral(
                             "core/log.cpp:1 includes app/l10n/texts.h: closes a circle of folders in src/app"),
               QStringLiteral("    core -> l10n -> core") };
    // The header lies below build/generated, yet it counts as part of l10n, so the circle is the
    // same as for a header in src/app.
    QTest::newRow("a back include into a generated header")
        << (oneWay
               + QStringList { file(
                   QStringLiteral("src/app/core/log.cpp"), { include(QStringLiteral("\"l10n/generated_texts.h\"")) }) })
        << QStringList { QStringLiteral(
                             "core/log.cpp:1 includes l10n/generated_texts.h: closes a circle of folders in src/app"),
               QStringLiteral("    core -> l10n -> core") };
    // The window's header in a service: one include closes a circle through
    // every folder between them.
    QTest::newRow("a window header in a service")
        << (oneWay
               + QStringList { file(QStringLiteral("src/app/net/client.cpp"),
                   { include(QStringLiteral("<ui/main_window_roles/roles.h>")) }) })
        << QStringList {
               QStringLiteral(
                   "net/client.cpp:1 includes ui/main_window_roles/roles.h: closes a circle of folders in src/app"),
               QStringLiteral("    net -> ui -> session -> net")
           };
    // The server.h appended here replaces the empty one of the common tree. Within one folder the
    // circle is made of file names without their extension, and only the include that closes it is
    // reported.
    QTest::newRow("files of net that include each other")
        << (oneWay
               + QStringList { file(
                                   QStringLiteral("src/app/net/server.h"), { include(QStringLiteral("\"limits.h\"")) }),
                   file(QStringLiteral("src/app/net/limits.h"), { include(QStringLiteral("<net/server.h>")) }) })
        << QStringList { QStringLiteral("net/limits.h:1 includes net/server.h: closes a circle of files in net"),
               QStringLiteral("    limits -> server -> limits") };
    // A nested folder counts apart from the one around it. Here both includes are listed under a
    // heading, instead of one being named as closing a circle.
    QTest::newRow("a folder and one inside it")
        << (oneWay
               + QStringList { file(QStringLiteral("src/app/core/store/keys.cpp"),
                                   { include(QStringLiteral("\"core/log.h\"")) }),
                   file(QStringLiteral("src/app/core/log.cpp"), { include(QStringLiteral("<core/store/keys.h>")) }) })
        << QStringList { QStringLiteral("core and core/store include each other:"),
               QStringLiteral("    core/log.cpp:1 includes core/store/keys.h"),
               QStringLiteral("    core/store/keys.cpp:1 includes core/log.h") };
    // The included tab.h includes nothing, so there is no circle; one section reaching into
    // another is enough for a report.
    QTest::newRow("a section includes another") << (oneWay
        + QStringList { file(QStringLiteral("src/app/ui/devsetup/tab.h")),
            file(QStringLiteral("src/app/ui/projects/card.cpp"), { include(QStringLiteral("<ui/devsetup/tab.h>")) }) })
                                                << QStringList { QStringLiteral(
                                                       "ui/projects/card.cpp:1 includes ui/devsetup/tab.h: "
                                                       "the section ui/projects includes the section ui/devsetup") };
    // In the common tree button.cpp already includes colors.h, so the two folders now include each
    // other, but the single expected line is about the order of the layers.
    QTest::newRow("a layer of the window includes one above it")
        << (oneWay
               + QStringList { file(QStringLiteral("src/app/ui/theme/colors.cpp"),
                   { include(QStringLiteral("\"app/ui/kit/button.h\"")) }) })
        << QStringList { QStringLiteral("ui/theme/colors.cpp:1 includes app/ui/kit/button.h: "
                                        "ui/theme includes ui/kit, which is not below it") };
    // The same kind of header is accepted in ui: tab.cpp of the common tree includes <QWidget> and
    // brings no report.
    QTest::newRow("a widget below the window")
        << (oneWay
               + QStringList { file(QStringLiteral("src/app/session/prompt.cpp"),
                   { include(QStringLiteral("<QtWidgets/QPushButton>")) }) })
        << QStringList { QStringLiteral("session/prompt.cpp:1: includes the widget header <QtWidgets/QPushButton> "
                                        "below the window") };
    // Qt's and the system's headers are not the app's, whatever their name.
    QTest::newRow("a system header named like a folder of the app") << (oneWay
        + QStringList { file(QStringLiteral("src/app/core/socket.cpp"), { include(QStringLiteral("<net/if.h>")) }),
            file(QStringLiteral("system/net/if.h")) }) << QStringList {};
}

// Builds the row's tree in a fresh temporary folder, runs the script on it as a separate process
// and compares its output, then its exit code.
void TestIncludeLayerCheck::reportsWhatRunsAgainstTheLayers()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);

    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QVERIFY(writeTree(tree.path(),
        files
            + QStringList {
                file(QStringLiteral("qt/QtWidgets/QWidget")), file(QStringLiteral("qt/QtWidgets/QPushButton")) }));
    const QString root = tree.path() + QLatin1Char('/');
    // These folders let one header be named in several ways: "core/log.h" is found below src/app,
    // "app/core/log.h" below src. In the last row <net/if.h> exists only below system, although
    // the app has a net folder too. The list is joined with colons below.
    const QStringList includeDirs { root + QStringLiteral("src/app"), root + QStringLiteral("src"),
        root + QStringLiteral("build/generated"), root + QStringLiteral("system"), root + QStringLiteral("qt") };

    QProcess check;
    check.start(QStringLiteral(CORVANE_PYTHON3),
        { QStringLiteral(CORVANE_INCLUDE_CHECK), root + QStringLiteral("src/app"),
            QStringLiteral("--widgets-include-dir"), root + QStringLiteral("qt/QtWidgets"),
            QStringLiteral("--build-dir"), root + QStringLiteral("build"),
            QStringLiteral("--include-dirs=") + includeDirs.join(QLatin1Char(':')) });
    // This also fails when the interpreter cannot be started. Once it holds, both outputs are
    // complete and can be read.
    QVERIFY(check.waitForFinished(corvane::testing::conditionWaitMs));
    const QString errors = QString::fromUtf8(check.readAllStandardError());
    const QString output = QString::fromUtf8(check.readAllStandardOutput());
    QCOMPARE(check.exitStatus(), QProcess::NormalExit);
    // Compared ahead of the exit code, so a failing row shows the differing lines first. Skipping
    // empty parts drops the piece after the last line break, and turns no output into an empty
    // list.
    QCOMPARE(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    QCOMPARE(check.exitCode(), expected.isEmpty() ? 0 : 1);
    // Standard error is checked only for a tree that passes; a row with reports leaves it open.
    if (expected.isEmpty())
        QCOMPARE(errors, QString());
}

// The process started by the test inherits the temporary home that this main() sets up.
CORVANE_TEST_MAIN(TestIncludeLayerCheck)
#include "tst_include_layer_check.moc"
