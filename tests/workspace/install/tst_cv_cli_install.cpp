#include "install_fixture.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "workspace/install/cv_cli_installation.h"
#include "workspace/install/developer_installs.h"
#include "workspace/install/install_step_table.h"
#include "workspace/tools/asdf_shell_configuration.h"
#include "workspace/tools/cv_cli_probe.h"
#include "workspace/tools/default_shell_startup_files.h"
#include "workspace/tools/developer_tools.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

#include <sys/resource.h>
#include <time.h>

using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::collect;
using corvane::testing::InstallFixture;
using corvane::testing::messages;
using Platform = ProcessContext::Platform;

namespace {

const QString latestUrl = QStringLiteral("https://dl.test/cv/latest/cv-darwin-arm64");
const QByteArray oldCv = "#!/bin/bash\necho 'cv 1.0.0-1'\n";
const QByteArray newCv = "#!/bin/bash\necho 'cv 1.7.0-88'\n";

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject manifest(const QJsonObject& downloads, const QJsonObject& extra = {})
{
    QJsonObject object = extra;
    object.insert(QStringLiteral("downloads"), downloads);
    return object;
}

QJsonObject defaultManifest()
{
    return manifest({ { QStringLiteral("darwin_arm64"), latestUrl } },
        { { QStringLiteral("version"), QStringLiteral("1.7.0") }, { QStringLiteral("build"), 88 } });
}

void addSigningTools(InstallFixture& f)
{
    f.kit.addTool(QStringLiteral("xattr"));
    f.kit.addTool(QStringLiteral("codesign"));
}

InstallFixture::ScriptRun runInstallStep(InstallFixture& f)
{
    const CvCliInstallSteps& steps = f.service().developerInstalls().steps().cvCli();
    return f.runStep(steps.installStep(CvCliInstallSteps::installLabel));
}

// Nothing of a run is left behind: no temporary folder, no staged download.
void verifyNoLeftovers(const InstallFixture& f)
{
    QVERIFY(QDir(f.kit.temporaryFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    const QStringList bin = QDir(f.homeFile(QStringLiteral(".local/bin")))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(bin.isEmpty() || bin == QStringList { QStringLiteral("cv") }, qPrintable(bin.join(QLatin1Char(' '))));
}

QCoro::Task<bool> ensure(const CvCliInstallation& installation, QStringList* log, bool cancelAtOnce)
{
    const CvCliInstallation::Log onLog = [log](const QString& line) { log->append(line); };
    CvCliInstallation::ShouldCancel shouldCancel;
    if (cancelAtOnce)
        shouldCancel = [] { return true; };
    co_return co_await installation.ensureCvCliInstalled(onLog, shouldCancel);
}

QByteArrayList asJson(const QList<DeveloperToolStatus>& tools)
{
    QByteArrayList list;
    for (const DeveloperToolStatus& tool : tools)
        list.append(tool.toJson().toJson());
    return list;
}

DeveloperToolStatus status(const QString& id, bool installed)
{
    return DeveloperToolStatus({ .name = id, .executable = id, .installed = installed });
}

} // namespace

class CvCliInstallTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void downloadsTheManifestsAddress_data();
    void downloadsTheManifestsAddress();
    void refusalsKeepTheOldCv_data();
    void refusalsKeepTheOldCv();
    void missingKeyFailsTheInstallSession();
    void concurrentInstallsTakeTurns();
    void shellPathBlockPerShell_data();
    void shellPathBlockPerShell();
    void pathRepairAgreesWithTheAppsTest_data();
    void pathRepairAgreesWithTheAppsTest();
    // The PATH check against bash: where the entry stands, lines before it
    // that end the file or the shell, and commands over several lines.
    void pathCheckAgreesWithBash_data();
    void pathCheckAgreesWithBash() { checkPathAgainstBash(); }
    void pathCheckStopsWhereBashStops_data();
    void pathCheckStopsWhereBashStops() { checkPathAgainstBash(); }
    void pathCheckJoinsLinesAsBashDoes_data();
    void pathCheckJoinsLinesAsBashDoes() { checkPathAgainstBash(); }
    void pathCheckFollowsAliasesAndArithmetic_data();
    void pathCheckFollowsAliasesAndArithmetic() { checkPathAgainstBash(); }
    void pathSetUpMovesItsBlockPastToolLines_data();
    void pathSetUpMovesItsBlockPastToolLines();
    void pathCheckCannotTellAfterASubstitutionOverLines_data();
    void pathCheckCannotTellAfterASubstitutionOverLines();
    void pathCheckFindsHiddenAssignments_data();
    void pathCheckFindsHiddenAssignments() { checkPathAgainstBash(); }
    void pathCheckReadsLongWordsQuickly_data();
    void pathCheckReadsLongWordsQuickly();
    void pathCheckReadsLargeFilesQuickly_data();
    void pathCheckReadsLargeFilesQuickly();
    void ensureCvCliInstalled();
    void autoInstallCvCliIfNeeded();

private:
    static void checkPathAgainstBash();
};

void CvCliInstallTest::downloadsTheManifestsAddress_data()
{
    QTest::addColumn<QByteArray>("manifestBody");
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("expected");
    const QJsonObject version { { QStringLiteral("version"), QStringLiteral("1.7.0") } };
    QTest::newRow("version and build") << json(defaultManifest()) << "Darwin"
                                       << "arm64"
                                       << "https://dl.test/cv/1.7.0-88/cv-darwin-arm64";
    QTest::newRow("version_label wins") << json(manifest({ { QStringLiteral("darwin_arm64"), latestUrl } },
        { { QStringLiteral("version_label"), QStringLiteral(" 2.0.0-rc1 ") }, { QStringLiteral("version"), "1.7.0" },
            { QStringLiteral("build"), 88 } }))
                                        << "Darwin"
                                        << "arm64"
                                        << "https://dl.test/cv/2.0.0-rc1/cv-darwin-arm64";
    QTest::newRow("build 0") << json(manifest({ { QStringLiteral("darwin_arm64"), latestUrl } },
        { { QStringLiteral("version"), "1.7.0" }, { QStringLiteral("build"), 0 } }))
                             << "Darwin"
                             << "arm64"
                             << "https://dl.test/cv/1.7.0/cv-darwin-arm64";
    QTest::newRow("no build, first /latest/ only")
        << json(manifest({ { QStringLiteral("darwin_arm64"), "https://dl.test/latest/cv/latest/x" } }, version))
        << "Darwin"
        << "arm64"
        << "https://dl.test/1.7.0/cv/latest/x";
    QTest::newRow("object entry on Linux")
        << json(manifest({ { QStringLiteral("linux_amd64"),
                             QJsonObject { { QStringLiteral("url"), "https://dl.test/cv/fixed/cv-linux" } } } },
               version))
        << "Linux"
        << "x86_64"
        << "https://dl.test/cv/fixed/cv-linux";
}

void CvCliInstallTest::downloadsTheManifestsAddress()
{
    QFETCH(QByteArray, manifestBody);
    QFETCH(QString, kernel);
    QFETCH(QString, machine);
    QFETCH(QString, expected);
    InstallFixture f;
    addSigningTools(f);
    f.setMachine(kernel, machine);
    f.serve(InstallFixture::manifestUrl, manifestBody);
    f.serve(expected, newCv);
    f.build();

    const InstallFixture::ScriptRun run = runInstallStep(f);
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join(QLatin1Char('\n'))));
    QCOMPARE(f.downloadedUrls(), QStringList({ InstallFixture::manifestUrl, expected }));
    for (const auto& call : f.kit.invocations(QStringLiteral("curl"))) {
        QVERIFY(call.arguments.join(QLatin1Char(' ')).contains(QLatin1String("--proto =https --proto-redir =https")));
    }
    QVERIFY(run.lines.contains(QStringLiteral("Lade cv CLI von ") + expected + QStringLiteral(" ...")));
    QCOMPARE(f.readHomeFile(QStringLiteral(".local/bin/cv")), newCv);
    QCOMPARE(run.lines.last(), QStringLiteral("cv 1.7.0-88"));
    verifyNoLeftovers(f);

    const auto signs = f.kit.invocations(QStringLiteral("codesign"));
    if (kernel == QLatin1String("Darwin")) {
        QCOMPARE(signs.size(), 1);
        const QStringList arguments = signs.first().arguments;
        QCOMPARE(arguments.mid(0, 4), QStringList({ "--force", "--sign", "-", "--timestamp=none" }));
        // The signed file is the one that became cv.
        QVERIFY(arguments.value(4).startsWith(f.homeFile(QStringLiteral(".local/bin/.cv-download."))));
        QCOMPARE(f.kit.invocations(QStringLiteral("xattr")).first().arguments.value(0), QStringLiteral("-cr"));
    } else {
        QVERIFY(signs.isEmpty());
        QVERIFY(f.kit.invocations(QStringLiteral("xattr")).isEmpty());
    }
}

void CvCliInstallTest::refusalsKeepTheOldCv_data()
{
    QTest::addColumn<QString>("manifestUrl");
    QTest::addColumn<QByteArray>("manifestBody");
    QTest::addColumn<QByteArray>("download");
    QTest::addColumn<int>("downloadExit");
    QTest::addColumn<QString>("machine");
    QTest::addColumn<bool>("withCodesign");
    QTest::addColumn<QString>("line");
    const QByteArray standard = json(defaultManifest());
    const QString manifestUrl = InstallFixture::manifestUrl;
    QTest::newRow("missing key") << manifestUrl
                                 << json(manifest({ { QStringLiteral("linux_amd64"), latestUrl } },
                                        { { QStringLiteral("version"), "1.7.0" } }))
                                 << newCv << 0 << "arm64" << true << "Download-URL für darwin_arm64 nicht gefunden.";
    QTest::newRow("plain HTTP download") << manifestUrl
                                         << json(manifest({ { QStringLiteral("darwin_arm64"), "http://dl.test/cv" } },
                                                { { "version", "1.7.0" } }))
                                         << newCv << 0 << "arm64" << true
                                         << "Download-URL für darwin_arm64 ist keine HTTPS-Adresse: http://dl.test/cv";
    QTest::newRow("plain HTTP manifest") << "http://homepage.test/cv-cli-version.json" << standard << newCv << 0
                                         << "arm64" << true
                                         << "Das cv-CLI-Manifest muss über HTTPS geladen werden: "
                                            "http://homepage.test/cv-cli-version.json";
    QTest::newRow("cut-off download") << manifestUrl << standard << QByteArray("#!/bin/bash\necho 'cv") << 18 << "arm64"
                                      << true << "";
    QTest::newRow("download does not start")
        << manifestUrl << standard << QByteArray("<html>Not found</html>") << 0 << "arm64" << true
        << "Die heruntergeladene cv CLI startet nicht; die bisherige bleibt "
           "erhalten.";
    QTest::newRow("unsupported machine") << manifestUrl << standard << newCv << 0 << "ppc64" << true
                                         << "Nicht unterstützte Plattform: Darwin/ppc64";
    QTest::newRow("no codesign") << manifestUrl << standard << newCv << 0 << "arm64" << false
                                 << "codesign nicht gefunden. cv CLI kann auf macOS nicht ausgeführt werden.";
}

void CvCliInstallTest::refusalsKeepTheOldCv()
{
    QFETCH(QString, manifestUrl);
    QFETCH(QByteArray, manifestBody);
    QFETCH(QByteArray, download);
    QFETCH(int, downloadExit);
    QFETCH(QString, machine);
    QFETCH(bool, withCodesign);
    QFETCH(QString, line);
    InstallFixture f;
    f.kit.addTool(QStringLiteral("xattr"));
    if (withCodesign)
        f.kit.addTool(QStringLiteral("codesign"));
    f.setMachine(QStringLiteral("Darwin"), machine);
    f.setup.sources.cvCliManifestUrl = manifestUrl;
    f.serve(manifestUrl, manifestBody);
    f.serve(QStringLiteral("https://dl.test/cv/1.7.0-88/cv-darwin-arm64"), download, downloadExit);
    f.kit.makeFile(f.homeFile(QStringLiteral(".local/bin/cv")), oldCv, true);
    f.build();

    const InstallFixture::ScriptRun run = runInstallStep(f);
    QVERIFY(run.exitCode != 0);
    if (!line.isEmpty())
        QVERIFY2(run.lines.contains(line), qPrintable(run.lines.join(QLatin1Char('\n'))));
    QCOMPARE(f.readHomeFile(QStringLiteral(".local/bin/cv")), oldCv);
    verifyNoLeftovers(f);
    if (manifestUrl.startsWith(QLatin1String("http:")))
        QVERIFY(f.downloadedUrls().isEmpty());
}

void CvCliInstallTest::missingKeyFailsTheInstallSession()
{
    InstallFixture f;
    f.platform = Platform::otherUnix;
    f.serve(InstallFixture::manifestUrl, json(manifest({}, { { QStringLiteral("version"), "1.7.0" } })));
    const QList<ToolInstallProgress> events = collect(f.build().installTool(QStringLiteral("cv")));
    QVERIFY(messages(events).contains(QStringLiteral("Download-URL für darwin_arm64 nicht gefunden.")));
    QCOMPARE(events.last().state(), DeveloperToolInstallState::failure);
    QCOMPARE(events.last().message(), QStringLiteral("Fehlgeschlagen bei: cv CLI installieren (Exit-Code 1)"));
}

// Start-up, a clone and the queue can each install cv: the runs take turns
// on the lock, so the swap and the PATH block happen once at a time.
void CvCliInstallTest::concurrentInstallsTakeTurns()
{
    InstallFixture f;
    addSigningTools(f);
    f.serve(InstallFixture::manifestUrl, json(defaultManifest()));
    f.serve(QStringLiteral("https://dl.test/cv/1.7.0-88/cv-darwin-arm64"),
        "#!/bin/bash\n"
        "[ -e \"$HOME/.cv-busy\" ] && : > \"$HOME/.cv-overlap\"\n"
        ": > \"$HOME/.cv-busy\"\n/bin/sleep 0.3\n/bin/rm -f \"$HOME/.cv-busy\"\necho 'cv 1.7.0-88'\n");
    f.platform = Platform::otherUnix;
    DeveloperWorkspaceService& service = f.build();
    const ToolInstallSession first = service.installTool(QStringLiteral("cv"));
    const ToolInstallSession second = service.installTool(QStringLiteral("cv"));
    QCOMPARE(awaitTask(first.outcome(), std::chrono::seconds(60)), DeveloperToolInstallState::success);
    QCOMPARE(awaitTask(second.outcome(), std::chrono::seconds(60)), DeveloperToolInstallState::success);
    QVERIFY(!QFile::exists(f.homeFile(QStringLiteral(".cv-overlap"))));
    QCOMPARE(f.readHomeFile(QStringLiteral(".zshrc")).count("# cv CLI (Corvane)"), 1);
}

void CvCliInstallTest::shellPathBlockPerShell_data()
{
    QTest::addColumn<QString>("shell"); // SHELL
    QTest::addColumn<QString>("getentShell"); // the account's shell through getent; empty: no getent
    QTest::addColumn<QString>("passwdShell"); // the account's shell in /etc/passwd; empty: no line
    QTest::addColumn<QString>("announcement");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("blockLine");
    const QString posix = QStringLiteral("export PATH=\"$HOME/.local/bin:$PATH\"");
    QTest::newRow("zsh") << "/bin/zsh"
                         << ""
                         << ""
                         << "Standard-Shell: zsh — trage cv CLI in ~/.zshrc ein" << QStringList { ".zshrc" } << posix;
    QTest::newRow("zsh named in capitals") << "/opt/bin/ZSH"
                                           << ""
                                           << ""
                                           << "Standard-Shell: zsh — trage cv CLI in ~/.zshrc ein"
                                           << QStringList { ".zshrc" } << posix;
    QTest::newRow("fish") << "/opt/homebrew/bin/fish"
                          << ""
                          << ""
                          << "Standard-Shell: fish — trage cv CLI in config.fish ein"
                          << QStringList { ".config/fish/config.fish" }
                          << "    set -gx --prepend PATH \"$HOME/.local/bin\"";
    QTest::newRow("PowerShell") << "/usr/local/bin/pwsh"
                                << ""
                                << ""
                                << "Standard-Shell: PowerShell — trage cv CLI in profile.ps1 ein"
                                << QStringList { ".config/powershell/profile.ps1" }
                                << "$cvCliDir = Join-Path $HOME '.local/bin'";
    QTest::newRow("bash") << "/bin/bash"
                          << ""
                          << ""
                          << "Standard-Shell: bash — trage cv CLI in ~/.bash_profile und ~/.bashrc ein"
                          << QStringList { ".bash_profile", ".bashrc" } << posix;
    QTest::newRow("other shell") << "/bin/dash"
                                 << ""
                                 << ""
                                 << "Standard-Shell: dash — trage cv CLI in ~/.profile ein"
                                 << QStringList { ".profile" } << posix;
    QTest::newRow("account entry through getent")
        << ""
        << "/usr/bin/zsh"
        << ""
        << "Standard-Shell: zsh — trage cv CLI in ~/.zshrc ein" << QStringList { ".zshrc" } << posix;
    QTest::newRow("account entry in /etc/passwd") << ""
                                                  << ""
                                                  << "/usr/bin/fish"
                                                  << "Standard-Shell: fish — trage cv CLI in config.fish ein"
                                                  << QStringList { ".config/fish/config.fish" } << "end";
    QTest::newRow("no shell known") << ""
                                    << ""
                                    << ""
                                    << "Standard-Shell: bash — trage cv CLI in ~/.bash_profile und ~/.bashrc ein"
                                    << QStringList { ".bash_profile", ".bashrc" } << posix;
}

void CvCliInstallTest::shellPathBlockPerShell()
{
    QFETCH(QString, shell);
    QFETCH(QString, getentShell);
    QFETCH(QString, passwdShell);
    QFETCH(QString, announcement);
    QFETCH(QStringList, files);
    QFETCH(QString, blockLine);
    InstallFixture f;
    // Empty rather than unset: bash fills an unset SHELL in itself.
    f.kit.setEnvironmentValue(QStringLiteral("SHELL"), shell);
    if (!getentShell.isEmpty()) {
        f.kit.addTool(QStringLiteral("getent"))
            .answersTo({ QStringLiteral("passwd"), QStringLiteral("corvane-test") }, 0,
                ("corvane-test:x:1000:1000::/home/corvane-test:" + getentShell + "\n").toUtf8());
    }
    f.kit.makeFile(QStringLiteral("/etc/passwd"),
        passwdShell.isEmpty()
            ? QByteArray("root:x:0:0::/root:/bin/sh\n")
            : ("root:x:0:0::/root:/bin/sh\ncorvane-test:x:1000:1000::/home:" + passwdShell + "\n").toUtf8());
    const InstallStep step = f.build().developerInstalls().steps().cvCli().ensureShellPathStep();
    QCOMPARE(step.label, QStringLiteral("cv CLI in der Standard-Shell einrichten"));

    const InstallFixture::ScriptRun first = f.runStep(step);
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.lines.first(), announcement);
    const InstallFixture::ScriptRun second = f.runStep(step);
    QCOMPARE(second.exitCode, 0);
    for (const QString& file : files) {
        const QString path = f.homeFile(file);
        QVERIFY(first.lines.contains(QStringLiteral("cv CLI PATH in ") + path + QStringLiteral(" eingetragen")));
        QVERIFY(second.lines.contains(QStringLiteral("cv CLI PATH bereits in ") + path));
        const QString text = QString::fromUtf8(f.readHomeFile(file));
        QCOMPARE(text.count(QStringLiteral("# cv CLI (Corvane)")), 1);
        // A ~/.bash_profile that the step makes reads ~/.profile (bash skips
        // that file once this one exists); the block follows a blank line.
        const QString block = QStringLiteral("\n# cv CLI (Corvane)\n");
        if (file == QLatin1String(".bash_profile"))
            QVERIFY2(text.contains(QStringLiteral(". \"$HOME/.profile\"")) && text.contains(QLatin1Char('\n') + block),
                qPrintable(text));
        else
            QVERIFY2(text.startsWith(block), qPrintable(text));
        QVERIFY2(text.contains(blockLine + QLatin1Char('\n')), qPrintable(text));
    }
}

// A start-up file that names ~/.local/bin in a way the app does not count,
// or only in a comment, gets the block, so the status "Shell-PATH fehlt"
// goes away after the repair, and new terminals find cv. One that sets the
// path already stays as it is. The app and the step read the files alike.
void CvCliInstallTest::pathRepairAgreesWithTheAppsTest_data()
{
    QTest::addColumn<QByteArray>("zshrc");
    QTest::addColumn<bool>("alreadySet");
    QTest::newRow("another spelling of the folder") << QByteArray("path+=(~/.local/bin)\n") << false;
    QTest::newRow("a commented-out PATH line") << QByteArray("# export PATH=\"$HOME/.local/bin:$PATH\"\n") << false;
    QTest::newRow("an indented comment") << QByteArray("export A=1\n\t #PATH=.local/bin:$PATH\n") << false;
    QTest::newRow("the app's block, every line commented out")
        << QByteArray("# # cv CLI (Corvane)\n# export PATH=\"$HOME/.local/bin:$PATH\"\n") << false;
    QTest::newRow("the app's block with its PATH line commented out")
        << QByteArray("# cv CLI (Corvane)\n# export PATH=\"$HOME/.local/bin:$PATH\"\n") << false;
    QTest::newRow("the older block, every line commented out")
        << QByteArray("# # added by Corvane local client\n#export PATH=\"$HOME/.local/bin:$PATH\"\n") << false;
    QTest::newRow("a trailing comment naming the folder")
        << QByteArray("export PATH=\"$HOME/bin:$PATH\" # $HOME/.local/bin later\n") << false;
    QTest::newRow("a trailing comment after a tab") << QByteArray("PATH=/opt/bin:$PATH\t#.local/bin:\n") << false;
    QTest::newRow("the app's block") << QByteArray("# cv CLI (Corvane)\nexport PATH=\"$HOME/.local/bin:$PATH\"\n")
                                     << true;
    QTest::newRow("a PATH line with a trailing comment")
        << QByteArray("  export PATH=\"$HOME/.local/bin:$PATH\" # for cv\n") << true;
    QTest::newRow("the older block") << QByteArray("# added by Corvane local client\nexport PATH=~/.local/bin:$PATH\n")
                                     << true;
}

void CvCliInstallTest::pathRepairAgreesWithTheAppsTest()
{
    QFETCH(QByteArray, zshrc);
    QFETCH(bool, alreadySet);
    InstallFixture f;
    f.kit.makeFile(f.homeFile(QStringLiteral(".zshrc")), zshrc);
    DeveloperWorkspaceService& service = f.build();
    const CvCliProbe& probe = service.developerTools().cvCli();
    QCOMPARE(awaitTask(probe.cvCliDefaultShellPathIsConfigured()), alreadySet);
    const InstallFixture::ScriptRun run = f.runStep(service.developerInstalls().steps().cvCli().ensureShellPathStep());
    QCOMPARE(run.exitCode, 0);
    const QString file = f.homeFile(QStringLiteral(".zshrc"));
    if (alreadySet) {
        QVERIFY(run.lines.contains(QStringLiteral("cv CLI PATH bereits in ") + file));
        QCOMPARE(f.readHomeFile(QStringLiteral(".zshrc")), zshrc);
    } else {
        QVERIFY(run.lines.contains(QStringLiteral("cv CLI PATH in ") + file + QStringLiteral(" eingetragen")));
        QVERIFY(f.readHomeFile(QStringLiteral(".zshrc")).startsWith(zshrc));
    }
    QVERIFY(awaitTask(probe.cvCliDefaultShellPathIsConfigured()));
}

// Whether bash, started as a new terminal would start it, has the folder on
// its search path: a login shell (bash -lc) and an interactive one (bash -ic),
// each in the home folder with a clean environment.
bool bashFindsLocalBin(const QString& home, const QString& mode)
{
    const QString folder = home + QStringLiteral("/.local/bin");
    QProcess bash;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    bash.setProcessEnvironment(environment);
    bash.setWorkingDirectory(home);
    bash.setStandardInputFile(QProcess::nullDevice());
    // PATH on a line of its own after what the files print.
    bash.start(QStringLiteral("/bin/bash"), { mode, QStringLiteral("printf '\\n%s' \"$PATH\"") });
    if (!bash.waitForFinished(30000))
        return false;
    const QString output = QString::fromUtf8(bash.readAllStandardOutput());
    return output.mid(output.lastIndexOf(QLatin1Char('\n')) + 1).split(QLatin1Char(':')).contains(folder);
}

// Each file under the home folder that a shell could read, with its text
// (and a link's target): all but the install lock.
QMap<QString, QByteArray> homeFiles(const QString& home)
{
    QMap<QString, QByteArray> files;
    const QDir folder(home);
    QDirIterator it(home, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = folder.relativeFilePath(path);
        if (name.startsWith(QLatin1String(".cache/corvane/")))
            continue;
        QFile file(path);
        files.insert(name,
            it.fileInfo().symLinkTarget().toUtf8() + '\0' + (file.open(QIODevice::ReadOnly) ? file.readAll() : "?"));
    }
    return files;
}

// The app calls ~/.local/bin set up for bash where a new login shell and a
// new interactive shell both have it, and only there; its repair makes both
// have it. Each row's files go into a throw-away home folder.
namespace {

const QString pathEntry = QStringLiteral("export PATH=\"$HOME/.local/bin:$PATH\"\n");
const QString pathBlock = QStringLiteral("# cv CLI (Corvane)\n") + pathEntry;

void addPathCheckColumns()
{
    QTest::addColumn<QStringList>("files"); // name, text, name, text, ...
    QTest::addColumn<bool>("setUp"); // what bash says
    // Whether bash has the folder after the set-up: not where the file ends
    // the shell itself (exit, exec, set -e), whatever it holds.
    QTest::addColumn<bool>("repaired");
}

QStringList inBothFiles(const QString& text)
{
    return QStringList { QStringLiteral(".bash_profile"), text, QStringLiteral(".bashrc"), text };
}

// Lines before the entry that end the file, the shell, or change what
// the entry means: the answer is "not set up". A file that already holds
// the block after such a line gets no second one; without it, the set-up
// writes its block where it runs (before the first such line), or
// nowhere where the shell itself ends.
void addRowsWithLinesBefore(const char* name, const QString& lines, bool repaired)
{
    for (const bool withBlock : { true, false }) {
        const QString text = withBlock ? lines + pathBlock : lines + QStringLiteral("export EDITOR=vi\n");
        QTest::newRow(withBlock ? name : qPrintable(QLatin1String(name) + QStringLiteral(", no block yet")))
            << inBothFiles(text) << false << (repaired && !withBlock);
    }
}

} // namespace

void CvCliInstallTest::pathCheckAgreesWithBash_data()
{
    addPathCheckColumns();
    const QString& entry = pathEntry;
    const QString& block = pathBlock;
    QTest::newRow("the block in ~/.bash_profile and ~/.bashrc")
        << QStringList { ".bash_profile", block, ".bashrc", block } << true << true;
    QTest::newRow("only in ~/.bashrc, a ~/.bash_profile that does not read it")
        << QStringList { ".bash_profile", "export EDITOR=vi\n", ".bashrc", block } << false << true;
    QTest::newRow("only in ~/.bash_profile") << QStringList { ".bash_profile", block } << false << true;
    QTest::newRow("~/.profile read at login, no ~/.bash_profile")
        << QStringList { ".profile", block, ".bashrc", block } << true << true;
    QTest::newRow("~/.bash_login read at login, not ~/.profile")
        << QStringList { ".bash_login", "export EDITOR=vi\n", ".profile", block, ".bashrc", block } << false << true;
    // A name that ends in "/" is a folder: bash reads nothing from it (and
    // not ~/.profile either), and no block can go into it.
    QTest::newRow("~/.bash_profile a folder")
        << QStringList { ".bash_profile/", QString(), ".profile", block, ".bashrc", block } << false << false;
    QTest::newRow("~/.bashrc a folder") << QStringList { ".bash_profile", block, ".bashrc/", QString() } << false
                                        << false;
    // A name that ends in "@" is a link to the text: here to a place whose
    // folder does not exist, so bash reads nothing from it and no block can
    // be written through it.
    QTest::newRow("~/.bashrc a link into a missing folder")
        << QStringList { ".bash_profile", "[ -f ~/.bashrc ] && . ~/.bashrc\n" + block, ".bashrc@", "nofolder/missing" }
        << false << false;
    // Bash's login shells pass over such a ~/.bash_profile; with no
    // ~/.bash_login or ~/.profile they read nothing at all, and the login
    // file the set-up would make cannot be made there either.
    QTest::newRow("~/.bash_profile a link into a missing folder, no other login file")
        << QStringList { ".bash_profile@", "nofolder/missing", ".bashrc", block } << false << false;
    // A link to itself is no missing file: bash says so and reads no
    // ~/.bash_login or ~/.profile in its place.
    QTest::newRow("~/.bash_profile a link to itself")
        << QStringList { ".bash_profile@", ".bash_profile", ".profile", block, ".bashrc", block } << false << false;
    const QString markerOnly = QStringLiteral("# cv CLI (Corvane)\nexport EDITOR=vi\n");
    QTest::newRow("the marker followed by an unrelated line")
        << QStringList { ".bash_profile", markerOnly, ".bashrc", markerOnly } << false << true;
    const QString alias = QStringLiteral("alias lb=\"ls $HOME/.local/bin\"\n");
    QTest::newRow("a line that only names the folder")
        << QStringList { ".bash_profile", alias, ".bashrc", alias } << false << true;
    const QString deadIf = QStringLiteral("if false; then\n  ") + entry + QStringLiteral("fi\n");
    QTest::newRow("inside if false") << QStringList { ".bash_profile", deadIf, ".bashrc", deadIf } << false << true;
    const QString afterReturn = QStringLiteral("return\n") + block;
    QTest::newRow("after a return") << QStringList { ".bash_profile", afterReturn, ".bashrc", afterReturn } << false
                                    << false;
    // A long file of comments and blank lines before the block.
    const QString comments = QStringLiteral("# a comment\n  \t# an indented one\n\n").repeated(1000);
    QTest::newRow("3,000 lines of comments and blanks before the block")
        << inBothFiles(comments + block) << true << true;
    const QString forOneCommand = QStringLiteral("PATH=\"$HOME/.local/bin:$PATH\" true\n");
    QTest::newRow("an assignment for one command only")
        << QStringList { ".bash_profile", forOneCommand, ".bashrc", forOneCommand } << false << true;
    const QString reset = block + QStringLiteral("export PATH=/usr/bin:/bin\n");
    QTest::newRow("a later line sets PATH without it")
        << QStringList { ".bash_profile", reset, ".bashrc", reset } << false << false;
    const QString unset = block + QStringLiteral("unset PATH\n");
    QTest::newRow("a later unset PATH") << QStringList { ".bash_profile", unset, ".bashrc", unset } << false << false;
    // Assignments alone run no command: what their values run runs in a
    // subshell.
    QTest::newRow("the block, then assignments whose values run commands")
        << inBothFiles(block
               + QStringLiteral("x=$(date)\nGOPATH=$HOME/go\n__conda_setup=\"$(echo a 2> /dev/null)\"\ny=`id -u` z=$x\n"))
        << true << true;
    QTest::newRow("the entry, then x=$(date)") << inBothFiles(entry + QStringLiteral("x=$(date)\n")) << true << true;
    // The set-up's own block that a later line takes back moves after that
    // line; one inside a command, or a user's entry, stays where it is.
    for (const QString& after : { QStringLiteral(". \"$HOME/reset.sh\"\n"), QStringLiteral("eval \"$(cat \"$HOME/reset.sh\")\"\n") }) {
        QStringList files = inBothFiles(block + QStringLiteral("export EDITOR=vi\n") + after);
        files << QStringLiteral("reset.sh") << QStringLiteral("PATH=/usr/bin:/bin\n");
        QTest::newRow(qPrintable(QStringLiteral("the block, then ") + after.trimmed())) << files << false << true;
    }
    QStringList inIf = inBothFiles(QStringLiteral("if true; then\n") + block + QStringLiteral("fi\n. \"$HOME/reset.sh\"\n"));
    inIf << QStringLiteral("reset.sh") << QStringLiteral("PATH=/usr/bin:/bin\n");
    QTest::newRow("the block inside if, then a sourced file that sets PATH") << inIf << false << false;
    const QString kept = block + QStringLiteral("export PATH=\"/opt/tools/bin:$PATH\"\nPATH=/usr/bin:/bin true\n");
    QTest::newRow("later lines that keep it") << QStringList { ".bash_profile", kept, ".bashrc", kept } << true << true;
    const QString old = QStringLiteral("export PATH=\"$HOME/.local/bin.old:$PATH\"\n");
    QTest::newRow("~/.local/bin.old") << QStringList { ".bash_profile", old, ".bashrc", old } << false << true;
    const QString two = QStringLiteral("export PATH=~/.local/bin2:$PATH\n");
    QTest::newRow("~/.local/bin2") << QStringList { ".bash_profile", two, ".bashrc", two } << false << true;
    const QString quotedTilde = QStringLiteral("export PATH=\"~/.local/bin:$PATH\"\n");
    QTest::newRow("a quoted ~") << QStringList { ".bash_profile", quotedTilde, ".bashrc", quotedTilde } << false
                                << true;
    const QString tilde = QStringLiteral("PATH=$PATH:~/.local/bin\n");
    QTest::newRow("an unquoted ~ after $PATH")
        << QStringList { ".bash_profile", tilde, ".bashrc", tilde } << true << true;
    const QString hereDocument = QStringLiteral("cat > /dev/null <<EOF\n") + entry + QStringLiteral("EOF\n");
    QTest::newRow("inside a here-document")
        << QStringList { ".bash_profile", hereDocument, ".bashrc", hereDocument } << false << true;
    const QString spacedHereDocument = QStringLiteral("cat > /dev/null << \t'EOF'\nPATH=/usr/bin\nEOF\n") + entry;
    QTest::newRow("after a here-document whose word follows blanks")
        << QStringList { ".bash_profile", spacedHereDocument, ".bashrc", spacedHereDocument } << true << true;
    const QString afterHereDocument = QStringLiteral("cat > /dev/null <<-'EOF'\n\tPATH=/usr/bin\n\tEOF\n") + entry;
    QTest::newRow("after a here-document")
        << QStringList { ".bash_profile", afterHereDocument, ".bashrc", afterHereDocument } << true << true;
    const QString fiWord = QStringLiteral("if false; then\n  echo fi\n  ") + entry + QStringLiteral("fi\n");
    QTest::newRow("the word fi inside if false")
        << QStringList { ".bash_profile", fiWord, ".bashrc", fiWord } << false << true;
    const QString quotedFi = QStringLiteral("if false; then\n  echo \"a; fi\"\n  ") + entry + QStringLiteral("fi\n");
    QTest::newRow("a quoted fi inside if false")
        << QStringList { ".bash_profile", quotedFi, ".bashrc", quotedFi } << false << true;
    const QString openQuote = QStringLiteral(": 'one\nfi\n") + entry + QStringLiteral("'\n");
    QTest::newRow("inside a string over several lines")
        << QStringList { ".bash_profile", openQuote, ".bashrc", openQuote } << false << true;
    const QString crlf = QStringLiteral("# cv CLI (Corvane)\r\nexport PATH=\"$PATH:$HOME/.local/bin\"\r\n");
    QTest::newRow("CRLF line ends") << QStringList { ".bash_profile", crlf, ".bashrc", crlf } << false << true;
    // Debian's files of a new account: ~/.bashrc ends at once where the
    // shell is not interactive, then reads other files; ~/.profile reads
    // ~/.bashrc.
    const auto skel = [](const char* name) {
        QFile file(QStringLiteral(DEBIAN_SKEL_DIR "/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString skelProfile = skel("profile");
    const QString skelBashrc = skel("bashrc");
    QVERIFY(skelBashrc.contains(QLatin1String("*) return;;")));
    QTest::newRow("Debian's files") << QStringList { ".profile", skelProfile, ".bashrc", skelBashrc } << false << true;
    QTest::newRow("Debian's files, the block at their end") << QStringList { ".profile",
        skelProfile + QLatin1Char('\n') + block, ".bashrc", skelBashrc + QLatin1Char('\n') + block }
                                                            << true << true;
    // A return inside a function returns from the function only: rustup's
    // line after such a function, with Debian's ~/.profile.
    const QString upAndCargo
        = QStringLiteral("up() { cd .. || return; }\n[ -f \"$HOME/.cargo/env\" ] && . \"$HOME/.cargo/env\"\n");
    QTest::newRow("Debian's ~/.profile, ~/.bashrc with a function that returns, then rustup's line")
        << QStringList { ".profile", skelProfile, ".bashrc", upAndCargo } << false << true;
    // The same with the entry before them and a sourced file that sets PATH
    // again: the block goes at the end, after that file.
    QTest::newRow("Debian's files, the entry, a function that returns, a sourced file that sets PATH")
        << QStringList { ".profile", skelProfile + QLatin1Char('\n') + entry, ".bashrc",
               skelBashrc + QLatin1Char('\n') + entry
                   + QStringLiteral("up() {\n  cd .. || return 1\n}\n. \"$HOME/reset.sh\"\n"),
               "reset.sh", "PATH=/usr/bin:/bin\n" }
        << false << true;
    // The usual guards of an interactive shell's file: harmless there, a
    // return for a login shell that is not interactive.
    for (const QString& guard : { QStringLiteral("[ -z \"$PS1\" ] && return\n"),
             QStringLiteral("[[ $- != *i* ]] && return\n"), QStringLiteral("case $- in *i*) ;; *) return;; esac\n") }) {
        QTest::newRow(qPrintable(QStringLiteral("guard in ~/.bashrc: ") + guard.trimmed()))
            << QStringList { ".bash_profile", block, ".bashrc", guard + block } << true << true;
        QTest::newRow(qPrintable(QStringLiteral("guard in ~/.bash_profile: ") + guard.trimmed()))
            << QStringList { ".bash_profile", guard + QStringLiteral("export EDITOR=vi\n"), ".bashrc", block } << false
            << true;
    }
    // What a function's body holds runs when the function is called, not
    // where it is defined: bodies of ordinary ~/.bashrc functions (builtin,
    // declare, typeset, trap), followed by Debian's line that reads
    // ~/.bash_aliases, leave the set-up a place for its block; a call of a
    // function that only runs builtin cd takes nothing back.
    const QString bashAliases = QStringLiteral("if [ -f ~/.bash_aliases ]; then . ~/.bash_aliases; fi\n");
    for (const QString& function : { QStringLiteral("cd() { builtin cd \"$@\" && ls; }\n"),
             QStringLiteral("mkcd() { mkdir -p \"$1\" && builtin cd \"$1\"; }\n"),
             QStringLiteral("f() { declare -a arr=(1 2); echo \"${arr[@]}\"; }\n"),
             QStringLiteral("f() { typeset -i n=0; }\n"), QStringLiteral("f() { trap 'echo bye' RETURN; }\n") }) {
        QTest::newRow(qPrintable(function.trimmed() + QStringLiteral(", Debian's aliases line, then the block")))
            << inBothFiles(function + bashAliases + block) << true << true;
        QTest::newRow(qPrintable(function.trimmed() + QStringLiteral(", Debian's aliases line, no block yet")))
            << inBothFiles(function + bashAliases + QStringLiteral("export EDITOR=vi\n")) << false << true;
    }
    QTest::newRow("a cd function, the block, then a call of cd")
        << inBothFiles(QStringLiteral("cd() { builtin cd \"$@\" >/dev/null; }\n") + block + QStringLiteral("cd /\n"))
        << true << true;
    // ${PATH:+:${PATH}} keeps the old PATH as $PATH does (CUDA's line).
    for (const QString& kept : { QStringLiteral("export PATH=/usr/local/cuda/bin${PATH:+:${PATH}}\n"),
             QStringLiteral("export PATH=${PATH:+${PATH}:}/usr/local/cuda/bin\n"),
             QStringLiteral("PATH=/usr/local/cuda/bin${PATH:+:$PATH}\n") }) {
        QTest::newRow(qPrintable(QStringLiteral("the block, then ") + kept.trimmed()))
            << inBothFiles(block + kept) << true << true;
        QTest::newRow(qPrintable(kept.trimmed() + QStringLiteral(", no block yet")))
            << inBothFiles(kept) << false << true;
    }
    // A later line takes the folder off again wherever the block would go:
    // the set-up writes nothing and says so.
    QTest::newRow("declare, then PATH set again")
        << inBothFiles(QStringLiteral("declare -x EDITOR=vim\nexport PATH=/usr/local/bin:/usr/bin:/bin\n")) << false
        << false;
    QTest::newRow("trap, then PATH set again")
        << inBothFiles(QStringLiteral("trap \"echo bye\" EXIT\nPATH=/usr/local/bin:/usr/bin:/bin\n")) << false << false;
    QTest::newRow("CRLF line ends, then PATH set again")
        << inBothFiles(QStringLiteral("export EDITOR=vi\r\nexport PATH=/usr/local/bin:/usr/bin:/bin\r\n")) << false
        << false;
    QTest::newRow("the block, then declare -x PATH")
        << inBothFiles(block + QStringLiteral("declare -x PATH=/usr/bin:/bin\n")) << false << false;
    // A quoted or escaped command word is the same command: ". FILE", source
    // and eval may take the folder off again (nvm writes "\. FILE").
    const QString resetting = QStringLiteral("PATH=/usr/bin:/bin\n");
    for (const QString& after :
        { QStringLiteral("\\. \"$HOME/reset.sh\"\n"), QStringLiteral("'source' \"$HOME/reset.sh\"\n"),
            QStringLiteral("\\eval \"PATH=/usr/bin:/bin\"\n"), QStringLiteral("\"eval\" \"PATH=/usr/bin:/bin\"\n") }) {
        QStringList files = inBothFiles(entry + after);
        files << QStringLiteral("reset.sh") << resetting;
        QTest::newRow(qPrintable(QStringLiteral("the entry, then ") + after.trimmed())) << files << false << true;
    }
    // "<<" in arithmetic shifts; it begins no here-document.
    for (const QString& arithmetic : { QStringLiteral("(( n = 1 << 3 ))\n"), QStringLiteral("n=$(( 1 << 3 ))\n"),
             QStringLiteral("((\n  n = 1 << 3\n))\n"), QStringLiteral("echo $[1<<3]\n"),
             QStringLiteral("n=\"$[ (1 << 3) ]\"\n") }) {
        QTest::newRow(qPrintable(
            QStringLiteral("the entry, then ") + QString(arithmetic).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << inBothFiles(entry + arithmetic + QStringLiteral("export PATH=/usr/bin:/bin\n")) << false << true;
        QTest::newRow(qPrintable(
            QString(arithmetic).replace(QLatin1Char('\n'), QLatin1Char('|')) + QStringLiteral(", then the block")))
            << inBothFiles(arithmetic + block) << true << true;
    }
    // A case item's pattern on a line of its own only matches: an expansion
    // in it (*"$1"*, *:"$HOME/go/bin":*) runs nothing and takes back no
    // entry, as in the guards and path-adding functions of ordinary files.
    QTest::newRow("the entry, then a case whose pattern holds an expansion")
        << inBothFiles(entry + QStringLiteral("case x in\n  *\"$y\"*) ;;\nesac\n")) << true << true;
    QTest::newRow("the entry, then a path-adding function with a case, called")
        << inBothFiles(entry
               + QStringLiteral("pathadd() {\n  case \":$PATH:\" in\n    *\":$1:\"*) ;;\n"
                                "    *) PATH=\"$1:$PATH\" ;;\n  esac\n}\npathadd /opt/bin\n"))
        << true << true;
    QTest::newRow("the entry, then a case whose pattern in parentheses holds an expansion")
        << inBothFiles(entry + QStringLiteral("case x in\n  (*\"$y\"*) ;;\nesac\n")) << true << true;
    // The elements of an array assigned over several lines are words, not
    // commands ("$HOME/bin" on a line of its own runs nothing).
    QTest::newRow("the entry, then an array over lines whose elements hold expansions")
        << inBothFiles(entry + QStringLiteral("dirs=(\n  \"$HOME/bin\"\n  \"$HOME/go/bin\"\n)\n")) << true << true;
    QTest::newRow("the entry, then declare -a over lines whose elements hold expansions")
        << inBothFiles(entry + QStringLiteral("declare -a dirs=(\n  \"$HOME/bin\"\n)\n")) << true << true;
    QTest::newRow("the block, then the lines pnpm setup appends")
        << inBothFiles(block
               + QStringLiteral("# pnpm\nexport PNPM_HOME=\"$HOME/.local/share/pnpm\"\ncase \":$PATH:\" in\n"
                                "  *\":$PNPM_HOME:\"*) ;;\n  *) export PATH=\"$PNPM_HOME:$PATH\" ;;\nesac\n# pnpm end\n"))
        << true << true;
    // Patterns after "|" or ";;" on the case's line, and arrays of other
    // shapes (a ")" in a comment among the elements closes nothing).
    for (const QString& after : { QStringLiteral("case x in\n  a | *\"$y\"*) ;;\nesac\n"),
             QStringLiteral("case x in a) ;; *\"$y\"*) ;; esac\n"),
             QStringLiteral("dirs+=(\n  \"$HOME/bin\" # the user's own ) bin\n)\n"),
             QStringLiteral("declare -A m=(\n  [home]=\"$HOME\"\n)\n"),
             QStringLiteral("f() {\n  local -a l=(\n    \"$1\"\n  )\n}\nf x\n") })
        QTest::newRow(qPrintable(
            QStringLiteral("the entry, then ") + QString(after).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << inBothFiles(entry + after) << true << true;
    // What a case item runs after such a pattern still counts.
    QTest::newRow("the entry, then a case item that sets PATH after a pattern with an expansion")
        << inBothFiles(entry + QStringLiteral("case x in\n  a | *\"$y\"*)\n    PATH=/usr/bin:/bin ;;\nesac\n"))
        << false << true;
    const QString goGuard = QStringLiteral("case \":$PATH:\" in\n  *:\"$HOME/go/bin\":*) ;;\n"
                                           "  *) export PATH=\"$HOME/go/bin:$PATH\" ;;\nesac\n");
    QTest::newRow("a history trap, then a guard that adds ~/go/bin, no block yet")
        << inBothFiles(QStringLiteral("trap 'history -a' EXIT\n") + goGuard) << false << true;
    QTest::newRow("an associative array, then a guard that adds ~/go/bin, no block yet")
        << inBothFiles(QStringLiteral("declare -A colors=([red]=31 [green]=32)\n") + goGuard) << false << true;
    // A DEBUG trap whose handler only calls a function that sets a timer
    // (the prompt timer of many files), or one taken away again, changes no
    // PATH.
    QTest::newRow("a prompt timer's DEBUG trap, no block yet")
        << inBothFiles(QStringLiteral("timer_start() { timer=${timer:-$SECONDS}; }\n"
                                      "trap 'timer_start' DEBUG\n"))
        << false << true;
    QTest::newRow("a DEBUG trap taken away again, no block yet")
        << inBothFiles(QStringLiteral("trap 'timer_start' DEBUG\ntrap - DEBUG\nalias ll='ls -l'\n")) << false << true;
    QTest::newRow("the entry, then a DEBUG trap that sets the terminal's title")
        << inBothFiles(entry + QStringLiteral("trap 'echo -ne \"\\033]0;${BASH_COMMAND}\\007\"' DEBUG\n")) << true
        << true;
    // The handler runs before every later command, with the function as
    // defined by then: one defined after the trap still takes PATH back
    // (and no block placed after the trap would take), unless the trap
    // is taken away before.
    const QString settingPath = QStringLiteral("f() { PATH=/usr/bin:/bin; }\n");
    QTest::newRow("the entry, a DEBUG trap, then the function it calls sets PATH")
        << inBothFiles(entry + QStringLiteral("trap 'f' DEBUG\n") + settingPath) << false << false;
    QTest::newRow("the entry, a DEBUG trap taken away, then the function it calls sets PATH")
        << inBothFiles(entry + QStringLiteral("trap 'f' DEBUG\ntrap - DEBUG\n") + settingPath) << true << true;
    QTest::newRow("a DEBUG trap through an alias to a function that sets PATH, no block yet")
        << inBothFiles(settingPath + QStringLiteral("alias g=f\ntrap 'g' DEBUG\nexport EDITOR=vi\n")) << false << false;
}

void CvCliInstallTest::pathCheckStopsWhereBashStops_data()
{
    addPathCheckColumns();
    const QString& entry = pathEntry;
    const QString& block = pathBlock;
    addRowsWithLinesBefore("a return in braces", QStringLiteral("{ return; }\n"), true);
    addRowsWithLinesBefore("a return after another command", QStringLiteral("true; return\n"), true);
    addRowsWithLinesBefore("a return after ||", QStringLiteral("false || return\n"), true);
    addRowsWithLinesBefore("a return inside if", QStringLiteral("if true; then\n  return\nfi\n"), true);
    addRowsWithLinesBefore("a return where the shell is not interactive",
        QStringLiteral("case $- in\n  *i*) ;;\n  *) return;;\nesac\n"), true);
    addRowsWithLinesBefore("readonly PATH", QStringLiteral("readonly PATH\n"), true);
    addRowsWithLinesBefore("another HOME", QStringLiteral("HOME=/nonexistent\n"), true);
    addRowsWithLinesBefore("a function named export", QStringLiteral("export() { :; }\n"), true);
    addRowsWithLinesBefore(
        "a function named export, blanks inside its ( )", QStringLiteral("export ( \t) { :; }\n"), true);
    addRowsWithLinesBefore("a function named export, bash's way", QStringLiteral("function export { :; }\n"), true);
    addRowsWithLinesBefore("an alias named export", QStringLiteral("alias export=:\n"), true);
    addRowsWithLinesBefore("exec bash --norc", QStringLiteral("exec bash --norc\n"), false);
    addRowsWithLinesBefore("set -e, then a command that fails", QStringLiteral("set -e\nfalse\n"), false);
    addRowsWithLinesBefore("exit 0", QStringLiteral("exit 0\n"), false);
    addRowsWithLinesBefore("kill -9 $$", QStringLiteral("kill -9 $$\n"), false);
    QTest::newRow("kill -0 $$, then the block") << inBothFiles(QStringLiteral("kill -0 $$\n") + block) << true << true;
    // A function whose body may end the shell ends it where it is called,
    // and only there: never called, the file reads as without it.
    for (const QString& definition : { QStringLiteral("reload() { exec bash -l; }\n"),
             QStringLiteral("mkcd() {\n  mkdir -p \"${1:?usage}\" && cd \"$1\"\n}\n"),
             QStringLiteral("bye() { exit 0; }\n"), QStringLiteral("strict() { set -eu; }\n") }) {
        const QString shown = QString(definition).replace(QLatin1Char('\n'), QLatin1Char('|'));
        QTest::newRow(qPrintable(QStringLiteral("never called, no block yet: ") + shown))
            << inBothFiles(QStringLiteral("alias ll='ls -l'\n") + definition) << false << true;
        QTest::newRow(qPrintable(QStringLiteral("the entry, then never called: ") + shown))
            << inBothFiles(entry + definition) << true << true;
    }
    // Called, it ends the shell there (at "${1:?}", bash reads the file no
    // further), also through another function.
    for (const QString& calling : { QStringLiteral("bye() { exit 0; }\n") + entry + QStringLiteral("bye\n"),
             QStringLiteral("mkcd() { mkdir -p \"${1:?usage}\"; }\nmkcd\n") + entry,
             QStringLiteral("reload() { exec bash --norc --noprofile -c :; }\n") + entry + QStringLiteral("reload\n"),
             QStringLiteral("f() { bye; }\nbye() { exit 0; }\n") + entry + QStringLiteral("f\n") })
        QTest::newRow(qPrintable(QStringLiteral("called: ")
                          + QString(calling).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << inBothFiles(calling) << false << false;
    const QString exitAfter = block + QStringLiteral("exit 0\n");
    QTest::newRow("exit 0 after it") << QStringList { ".bash_profile", exitAfter, ".bashrc", exitAfter } << false
                                     << false;
    // Lines after the block that take PATH in ways the reader does not
    // follow: not set up, and no second block.
    for (const QString& after : { QStringLiteral("builtin eval 'PATH=/usr/bin:/bin'\n"),
             QStringLiteral("read -r PATH < /dev/null\n"), QStringLiteral("printf -v PATH %s /usr/bin:/bin\n"),
             QStringLiteral("for PATH in /usr/bin:/bin; do :; done\n"),
             QStringLiteral("command eval 'PATH=/usr/bin:/bin'\n"), QStringLiteral("shopt -s -o errexit\nfalse\n") })
        QTest::newRow(qPrintable(QStringLiteral("after the block: ") + after.trimmed()))
            << inBothFiles(block + after) << false << false;
    // PATH named in quotes or through an expansion to a command that
    // assigns, marks or unsets the names it is given; a nameref to PATH.
    for (const QString& after : { QStringLiteral("unset PA\"\"TH\n"), QStringLiteral("n=PA\nunset -v \"${n}TH\"\n"),
             QStringLiteral("n=PATH\nprintf -v \"$n\" %s 0\n"), QStringLiteral("n=PATH\nread -r \"$n\" <<< 0\n"),
             QStringLiteral("n=PATH\nexport \"$n=0\"\n"), QStringLiteral("n=PATH\nexport $n=0\n"),
             QStringLiteral("n=PATH\nmapfile -t \"$n\" < /dev/null\n"), QStringLiteral("n=PATH\ngetopts a \"$n\"\n") })
        QTest::newRow(qPrintable(QStringLiteral("the entry, then ") + QString(after).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << inBothFiles(entry + after) << false << true;
    for (const QString& after : { QStringLiteral("n=PATH\ndeclare \"$n=0\"\n"), QStringLiteral("declare -n r=PATH\nr=0\n"),
             QStringLiteral("n=PA; n=${n}TH\nlet \"$n=1\"\n") })
        QTest::newRow(qPrintable(QStringLiteral("the block, then ") + QString(after).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << inBothFiles(block + after) << false << false;
    // A quoted name whose literal start cannot begin PATH or HOME names
    // neither of them (colour tables, settings filled in a loop); one that
    // may ("P$x") still takes back the entry.
    for (const QString& after : { QStringLiteral("for c in red green; do printf -v \"C_${c^^}\" '%s' x; done\n"),
             QStringLiteral("v=1\nfor k in a b; do export \"MYAPP_$k=$v\"; done\n"),
             QStringLiteral("for k in a b; do declare \"X_$k=1\"; done\n"),
             QStringLiteral("for k in a b; do unset \"OLD_$k\"; done\n") })
        QTest::newRow(qPrintable(
            QStringLiteral("the entry, then ") + QString(after).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << inBothFiles(entry + after) << true << true;
    QTest::newRow("the entry, then x=ATH|unset -v \"P$x\"")
        << inBothFiles(entry + QStringLiteral("x=ATH\nunset -v \"P$x\"\n")) << false << true;
    // Arithmetic may still read any name with that start.
    const QString prefixed = QStringLiteral("v=PATH=0\nfor c in a; do printf -v \"C_$c\" %s \"$v\"; done\n");
    QTest::newRow("the entry, then printf -v \"C_$c\" of a value that assigns, then (( C_a ))")
        << inBothFiles(entry + prefixed + QStringLiteral("(( C_a ))\n")) << false << false;
    // What ends a login shell that is not interactive: logout, and an
    // expansion that fails where the name is unset.
    addRowsWithLinesBefore("logout", QStringLiteral("logout\n"), false);
    addRowsWithLinesBefore("${EDITOR:?}", QStringLiteral(": ${EDITOR:?set EDITOR first}\n"), false);
    addRowsWithLinesBefore("${x?}", QStringLiteral("echo ${x?}\n"), false);
    // Bash reads a byte order mark as part of the first word: a first line
    // that begins with one is no assignment (and a comment there no comment).
    const QString mark(QChar(0xFEFF));
    QTest::newRow("a byte order mark before the entry") << inBothFiles(mark + entry) << false << true;
    QTest::newRow("a byte order mark before a comment")
        << inBothFiles(mark + QStringLiteral("# settings\n") + entry) << true << true;
    // ${NAME?} nested in another expansion or in arithmetic ends the shell
    // as well; in a command substitution it ends only the subshell.
    addRowsWithLinesBefore("${x?} inside ${y-...}", QStringLiteral(": ${y-${x?}}\n"), false);
    addRowsWithLinesBefore("${x:?} inside $(( ))", QStringLiteral(": $(( ${x:?} + 1 ))\n"), false);
    QTest::newRow("${x?} inside $( )") << inBothFiles(QStringLiteral(": $(echo ${x?})\n") + block) << true << true;
    // A syntax error: bash reads the file no further, in a login shell and
    // an interactive one alike. No block goes anywhere; what ran before the
    // error stays.
    for (const QString& error : { QStringLiteral("fi\n"), QStringLiteral("done\n"), QStringLiteral("}\n"),
             QStringLiteral("true\n;;\n"), QStringLiteral("true\n&& :\n"), QStringLiteral("false;&&\n"),
             QStringLiteral("if true; then\n  :\ndone\n"), QStringLiteral("while true; do\n  break\nfi\n"),
             QStringLiteral("else\n"), QStringLiteral(": a )\n"), QStringLiteral("if then fi\n"),
             QStringLiteral("if true; then fi\n"), QStringLiteral("f() { }\n"), QStringLiteral("while do :; done\n") })
        addRowsWithLinesBefore(qPrintable(QStringLiteral("a syntax error: ")
                                   + QString(error).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed()),
            error, false);
    // exec with redirections only keeps the shell.
    for (const QString& exec : { QStringLiteral("exec 3>&1\n"), QStringLiteral("exec 2>/dev/null 3<&0\n"),
             QStringLiteral("exec {fd}>&2\n") }) {
        QTest::newRow(qPrintable(exec.trimmed() + QStringLiteral(", then the block")))
            << inBothFiles(exec + block) << true << true;
        QTest::newRow(qPrintable(exec.trimmed() + QStringLiteral(", no block yet")))
            << inBothFiles(exec + QStringLiteral("export EDITOR=vi\n")) << false << true;
    }
    QTest::newRow("a syntax error after the block") << inBothFiles(block + QStringLiteral("fi\n")) << true << true;
    QTest::newRow("a case without items, then the block")
        << inBothFiles(QStringLiteral("case x in esac\nif case x in esac; then :; fi\n") + block) << true << true;
    QTest::newRow("an if without fi") << inBothFiles(QStringLiteral("if true; then\n  export EDITOR=vi\n")) << false
                                      << false;
}

void CvCliInstallTest::pathCheckJoinsLinesAsBashDoes_data()
{
    addPathCheckColumns();
    const QString& entry = pathEntry;
    // An entry inside a subshell, a command substitution or an array over
    // several lines runs nowhere that counts; the block goes after them.
    for (const QString& open :
        { QStringLiteral("(\n"), QStringLiteral("x=$(\n"), QStringLiteral("a=(\n"), QStringLiteral("f() (\n") })
        QTest::newRow(qPrintable(QStringLiteral("an entry inside ") + open.trimmed()))
            << inBothFiles(open + entry + QStringLiteral(")\n")) << false << true;
    // A line that ends in "&&", "||" or "|" (also before a comment) or in a
    // backslash goes on in the next line: the two form one command, whose
    // entry does not count and into which no block goes; where the command
    // needs a block before it, the block goes before its first line, and the
    // rest of the file still runs.
    for (const QString& open : { QStringLiteral("false &&\n"), QStringLiteral("true ||\n"), QStringLiteral("true |\n"),
             QStringLiteral("false && # a comment\n"), QStringLiteral("false && \\\n") })
        QTest::newRow(qPrintable(QStringLiteral("an entry after ") + open.trimmed()))
            << inBothFiles(open + entry) << false << true;
    const QString splitGuard = QStringLiteral("[ -n \"$PS1\" ] ||\n  return\nalias ll=\"ls -l\"\n");
    QTest::newRow("split guard ||, Linux (~/.profile)")
        << QStringList { ".bashrc", splitGuard, ".profile", "export EDITOR=vi\n" } << false << true;
    QTest::newRow("split guard ||, macOS (~/.bash_profile)")
        << QStringList { ".bashrc", splitGuard, ".bash_profile", "export EDITOR=vi\n" } << false << true;
    QTest::newRow("false &&, then readonly PATH on the next line")
        << inBothFiles(QStringLiteral("false &&\n  readonly PATH\nexport EDITOR=vi\n")) << false << true;
    QTest::newRow("true |, then return on the next line")
        << inBothFiles(QStringLiteral("true |\n  return\nexport EDITOR=vi\n")) << false << true;
    addRowsWithLinesBefore("a return after && and a comment", QStringLiteral("true && # leave\n  return\n"), true);
    addRowsWithLinesBefore("a return after && and a backslash", QStringLiteral("true && \\\n  return\n"), true);
    // A here-document begun on a line that ends in "&&", "||" or "|": its
    // text comes first, and the command goes on in the line after it.
    for (const QString& open : { QStringLiteral("false <<EOF &&\n"), QStringLiteral("true <<EOF |\n") })
        QTest::newRow(qPrintable(QStringLiteral("an entry after a here-document begun on: ") + open.trimmed()))
            << inBothFiles(open + QStringLiteral("body\nEOF\n") + entry) << false << true;
    QTest::newRow("a return after a here-document begun on: false <<EOF &&")
        << inBothFiles(QStringLiteral("false <<EOF &&\nbody\nEOF\n  return\nexport EDITOR=vi\n")) << false << true;
    // In a here-document whose word is not quoted, a line that ends in a
    // backslash goes on in the next line, so an "EOF" there ends nothing; a
    // here-document without its end runs to the end of the file.
    const QString backslashBody = QStringLiteral("cat >/dev/null <<EOF\nfoo \\\nEOF\n");
    QTest::newRow("an entry in a here-document, after a line ending in a backslash")
        << inBothFiles(backslashBody + entry + QStringLiteral("EOF\n")) << false << true;
    QTest::newRow("a return in a here-document, after a line ending in a backslash")
        << inBothFiles(backslashBody + QStringLiteral("return\nEOF\nexport EDITOR=vi\n")) << false << true;
    QTest::newRow("a here-document without its end")
        << inBothFiles(backslashBody + QStringLiteral("export EDITOR=vi\n")) << false << true;
    QTest::newRow("a here-document with a quoted word, a line ending in a backslash")
        << inBothFiles(QStringLiteral("cat >/dev/null <<'EOF'\nfoo \\\nEOF\n") + entry) << true << true;
    QTest::newRow("a here-document, a line ending in two backslashes")
        << inBothFiles(QStringLiteral("cat >/dev/null <<EOF\nfoo \\\\\nEOF\n") + entry) << true << true;
    // A command substitution over several lines, in $( ) or in backticks:
    // what stands inside counts for nothing and gets no block, and a ")" in
    // a quote, a comment, a case pattern or a here-document inside "$( )"
    // closes nothing.
    const QString reset = QStringLiteral("export PATH=/usr/bin:/bin\n");
    const QString block = pathBlock;
    QTest::newRow("an entry inside backticks")
        << inBothFiles(QStringLiteral("x=`\n") + entry + QStringLiteral("`\n")) << false << true;
    QTest::newRow("an entry inside a here-document in $( ), a ) before it")
        << inBothFiles(QStringLiteral("x=$(cat <<EOF\n)\n") + entry + QStringLiteral("EOF\n)\n")) << false << true;
    QTest::newRow("an entry inside $( ), a ) in a comment before it")
        << inBothFiles(QStringLiteral(": $(\n# )\n") + entry + QStringLiteral(")\n")) << false << true;
    for (const QString& substitution : { QStringLiteral("x=$(case a in a) echo 1;; esac)\n"),
             QStringLiteral("x=$(\n  # 1) read it\n  cat /dev/null\n)\n"), QStringLiteral("x=$(echo \"a)b\")\n"),
             QStringLiteral("os=$(case \"$(uname)\" in\n  Darwin) echo mac ;;\n  *) echo linux ;;\nesac)\n"),
             QStringLiteral("x=`case a in\n a) echo 1;;\nesac`\n"),
             QStringLiteral("PS1=\"\\\\u $(if [ $? = 0 ]; then echo '(:'; fi) \\\\$ \"\n") }) {
        QTest::newRow(qPrintable(
            QStringLiteral("the entry, then ") + substitution.simplified() + QStringLiteral(", then PATH set again")))
            << inBothFiles(entry + substitution + reset) << false << true;
        QTest::newRow(qPrintable(substitution.simplified() + QStringLiteral(", then the block")))
            << inBothFiles(substitution + block) << true << true;
    }
    // A return inside a command substitution ends only its subshell.
    for (const QString& substitution : { QStringLiteral("x=$(cat <<EOF\n)\nreturn\nEOF\n)\n"),
             QStringLiteral("v=$(\n  # 1) note\n  return 0 2>/dev/null\n)\n"), QStringLiteral("x=`true\nreturn\n`\n") })
        QTest::newRow(qPrintable(QStringLiteral("a return inside ") + substitution.simplified()))
            << inBothFiles(substitution + QStringLiteral("export EDITOR=vi\n")) << false << true;
    // In $'...', \' is a quote inside the string, not its end.
    QTest::newRow("an entry inside $'...' after \\'")
        << inBothFiles(QStringLiteral("echo $'a\\'\n") + entry + QStringLiteral("'\n")) << false << true;
    QTest::newRow("a return inside $'...' after \\'")
        << inBothFiles(QStringLiteral("echo $'a\\'\nreturn\n'\nexport EDITOR=vi\n")) << false << true;
    QTest::newRow("an entry after $'a\\' b'")
        << inBothFiles(QStringLiteral("echo $'a\\' b'\n") + entry) << true << true;
    // What follows "&&" in a "[[ ]]" over several lines is an operand:
    // where bash cannot take it as one, it stops reading the file there.
    QTest::newRow("an entry inside [[ ]] over two lines")
        << inBothFiles(QStringLiteral("[[ -n x &&\n") + entry.trimmed() + QStringLiteral(" ]]\n")) << false << true;
    // A "}" in quotes inside "${...}" closes nothing: the expansion ends at
    // the "}" after it, and the next line is a line of its own.
    for (const QString& expansion : { QStringLiteral("x=${x:-\"}\"}\n"), QStringLiteral("x=${x:-'}'}\n"),
             QStringLiteral("x=${x:-$'}'}\n"), QStringLiteral("x=\"${x:-\"}\"}\"\n"),
             QStringLiteral("x=${x:-${y:-\"}\"}}\n"), QStringLiteral("x=${x:-\\}}\n") }) {
        QTest::newRow(qPrintable(QStringLiteral("the entry, then ") + expansion.trimmed()
                          + QStringLiteral(", then PATH set again")))
            << inBothFiles(entry + expansion + reset) << false << true;
        QTest::newRow(qPrintable(expansion.trimmed() + QStringLiteral(", then a return")))
            << inBothFiles(expansion + QStringLiteral("return\n\"\nexport EDITOR=vi\n")) << false << true;
    }
}

void CvCliInstallTest::pathCheckFollowsAliasesAndArithmetic_data()
{
    addPathCheckColumns();
    const QString& entry = pathEntry;
    const QString& block = pathBlock;
    // An alias used as a command after its definition runs its text in an
    // interactive shell (not in bash -lc): a use does what its text would.
    addRowsWithLinesBefore("a return through an alias", QStringLiteral("alias x='return'\nx\n"), true);
    addRowsWithLinesBefore(
        "a return through two aliases", QStringLiteral("alias r=return\nalias x='r'\nif true; then x; fi\n"), true);
    addRowsWithLinesBefore("exit through an alias", QStringLiteral("alias x=exit\nx\n"), false);
    addRowsWithLinesBefore("a return through an alias after time", QStringLiteral("alias x=return\ntime x\n"), true);
    addRowsWithLinesBefore("a return through an alias after time -p", QStringLiteral("alias x=return\ntime -p x\n"), true);
    const QString reset = QStringLiteral("PATH=/usr/bin:/bin\n");
    for (const QString& after : { QStringLiteral("alias s=eval\ns 'PA''TH=/usr/bin:/bin'\n"),
             QStringLiteral("alias s=.\ns \"$HOME/reset.sh\"\n"), QStringLiteral("alias p='PATH=/usr/bin:/bin'\np\n"),
             QStringLiteral("alias s='source '\ns \"$HOME/reset.sh\"\n") }) {
        QStringList files = inBothFiles(entry + after);
        files << QStringLiteral("reset.sh") << reset;
        QTest::newRow(qPrintable(QStringLiteral("the entry, then ") + QString(after).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << files << false << false;
    }
    // Aliases of plain commands change nothing (Debian's and Ubuntu's).
    QTest::newRow("aliases of plain commands, used after the block")
        << inBothFiles(QStringLiteral("alias ls='ls --color=auto'\nalias ll='ls -alF'\nalias grep='grep --color=auto'\n")
               + block + QStringLiteral("ll / >/dev/null\nls / | grep -q bin\n"))
        << true << true;
    // Arithmetic evaluates the value of a variable it names as arithmetic
    // in turn: a value that assigns assigns again.
    for (const QString& after : { QStringLiteral("x=PATH=0\n(( x ))\n"), QStringLiteral("x='PA''TH=0'\n: $((x))\n"),
             QStringLiteral("x=PATH=0\nlet x\n"), QStringLiteral("x=PATH=0\n: $[x]\n"),
             QStringLiteral("y=PATH=0\nx=y\n(( x + 1 ))\n"), QStringLiteral("read -r x < \"$HOME/value\"\n(( x ))\n"),
             QStringLiteral("for x in PATH=0; do :; done\n(( x ))\n"), QStringLiteral("(( PATH = 0 ))\n"),
             QStringLiteral(": ${x:=PATH=0}\n(( x ))\n"), QStringLiteral("IFS= read -r x < \"$HOME/value\"\nlet x\n"),
             QStringLiteral("read < \"$HOME/value\"\n(( REPLY ))\n"),
             QStringLiteral("mapfile < \"$HOME/value\"\n(( MAPFILE ))\n"),
             // The keys of an associative array (bash's own too, also through
             // a reference, or declared before a body that loops over them
             // runs) are text, unlike an indexed array's indices.
             QStringLiteral("declare -A m=([PATH=0]=x)\nfor i in \"${!m[@]}\"; do (( i )); done\n"),
             QStringLiteral("f() { for i in \"${!m[@]}\"; do (( i )); done; }\ndeclare -A m=([PATH=0]=x)\nf\n"),
             QStringLiteral("hash -p /bin/sh PATH=0\nfor i in \"${!BASH_CMDS[@]}\"; do (( i )); done\n"),
             QStringLiteral("trap 'declare -gA m' DEBUG\nm[PATH=0]=x\nfor i in \"${!m[@]}\"; do (( i )); done\n"),
             QStringLiteral("declare -n r=BASH_CMDS\nhash -p /bin/sh PATH=0\nfor i in ${!r[@]}; do (( i )); done\n") }) {
        QStringList files = inBothFiles(entry + after);
        files << QStringLiteral("value") << QStringLiteral("PATH=0\n");
        QTest::newRow(qPrintable(QStringLiteral("the entry, then ") + QString(after).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << files << false << false;
    }
    // A length gives digits, but its subscript is arithmetic all the same
    // (a block after its line still takes).
    QTest::newRow("the entry, then a length whose subscript assigns PATH")
        << inBothFiles(entry + QStringLiteral("l=(x)\n: \"${#l[PATH=0]}\"\n")) << false << true;
    // A function called as a command runs its body there: a body that
    // would take the entry back where it stood does so at each call after
    // the entry (directly, after time, in a block, through an alias or
    // another function), wherever the function was defined; a call in a
    // prompt runs after the file.
    const QString pathReset = QStringLiteral("f() { PATH=/usr/bin:/bin; }\n");
    const auto functionRow = [](const QStringList& row) {
        return QString(row.at(0) + QStringLiteral("the entry, then ") + row.at(1))
            .replace(QLatin1Char('\n'), QLatin1Char('|'));
    };
    for (const QStringList& row :
        QList<QStringList> { { QStringLiteral("f() { unset -v \"$1\"; }\n"), QStringLiteral("f PATH\n") },
            { QStringLiteral("f() { declare -n r=$1; r=/usr/bin; }\n"), QStringLiteral("f PATH\n") },
            { QStringLiteral("f() { export \"$1=/usr/bin\"; }\n"), QStringLiteral("f PATH\n") },
            { QStringLiteral("f() { (( $1 )); }\nx=PATH=0\n"), QStringLiteral("f x\n") },
            { QStringLiteral("x=PATH=0\n"), QStringLiteral("f() { (( $1 )); }\nf x\n") },
            { QStringLiteral("f() {\n  local -n r=$1\n  r=/usr/bin\n}\nn=PATH\n"), QStringLiteral("f \"$n\"\n") },
            { QStringLiteral("f() { (( $1 )); }\ng() { f \"$@\"; }\nx=PATH=0\n"), QStringLiteral("g x\n") },
            // (a call after an assignment that makes a name the body reads
            // unsafe: not what the same body did at an earlier call)
            { QStringLiteral("f() { (( x )); }\n"), QStringLiteral("f\nx=PATH=0\nf\n") } })
        QTest::newRow(qPrintable(functionRow(row))) << inBothFiles(row.at(0) + entry + row.at(1)) << false << false;
    // A body that sets PATH without the folder or unsets a name it is
    // given: the block goes after the last call.
    for (const QStringList& row : QList<QStringList> { { pathReset, QStringLiteral("f\n") },
             { QStringLiteral("f() { unset -v \"$1\"; }\nn=PATH\n"), QStringLiteral("f \"$n\"\n") },
             { QString(), pathReset + QStringLiteral("f\n") }, { pathReset, QStringLiteral("time f\n") },
             { pathReset, QStringLiteral("{ f; }\n") }, { pathReset, QStringLiteral("if true; then\n  f\nfi\n") },
             { pathReset + QStringLiteral("alias p=f\n"), QStringLiteral("p\n") },
             { pathReset + QStringLiteral("g() { f \"$@\"; }\n"), QStringLiteral("g\n") },
             { QStringLiteral("g() { f; }\n"), pathReset + QStringLiteral("g\n") },
             // (a later definition of a function the body calls: not what
             // the body did at an earlier call)
             { QStringLiteral("f() { g; }\ng() { :; }\n"),
                 QStringLiteral("f\ng() { PATH=/usr/bin:/bin; }\nf\n") },
             { QStringLiteral("if true; then f() { PATH=/usr/bin:/bin; }; fi\n"), QStringLiteral("f\n") } })
        QTest::newRow(qPrintable(functionRow(row))) << inBothFiles(row.at(0) + entry + row.at(1)) << false << true;
    // An alias in the name of a definition is expanded in an interactive
    // shell ("alias f=true", then "f() { ...; }" defines true there, f in a
    // login shell); a use of an alias calls the word's own function where
    // no alias is expanded.
    for (const QStringList& row : QList<QStringList> {
             { QStringLiteral("alias f=true\n") + pathReset, QStringLiteral("true\n") },
             { QStringLiteral("alias f=true\n"), QStringLiteral("true() { :; }\n") + pathReset + QStringLiteral("true\n") },
             { QStringLiteral("alias f=g\nalias g=true\n") + pathReset, QStringLiteral("true\n") },
             { pathReset + QStringLiteral("alias f=ls\n"), QStringLiteral("f / >/dev/null\n") } })
        QTest::newRow(qPrintable(functionRow(row))) << inBothFiles(row.at(0) + entry + row.at(1)) << false << true;
    // A file read by "." or text run by eval may define a function the
    // reader does not see: after one, a command that is not bash's own may
    // be such a function (directly or in a body), and the block goes after
    // the last.
    for (const QStringList& row : QList<QStringList> {
             { QStringLiteral("eval 'g() { PATH=/usr/bin:/bin; }'\n"), QStringLiteral("g\n") },
             { QStringLiteral(". \"$HOME/funcs\"\n"), QStringLiteral("g\n") },
             { QStringLiteral("h() { g; }\nsource ~/funcs\n"), QStringLiteral("h\n") } }) {
        QStringList files = inBothFiles(row.at(0) + entry + row.at(1));
        files << QStringLiteral("funcs") << QStringLiteral("g() { PATH=/usr/bin:/bin; }\n");
        QTest::newRow(qPrintable(functionRow(row))) << files << false << true;
    }
    // After a file read by ".", an arithmetic or a test command is bash's
    // own compound command and calls nothing the file may define (also in
    // a function's body): the user's entry before it holds and gets no
    // second one.
    for (const QString& after : { QStringLiteral("(( 1 ))\n"), QStringLiteral("[[ -n x ]]\n"),
             QStringLiteral("for f in /etc/*.conf; do ((count++)); done\n"),
             QStringLiteral("f() { [[ 1 ]]; }\nf\n") }) {
        QStringList files = inBothFiles(QStringLiteral(". \"$HOME/funcs\"\n") + entry + after);
        files << QStringLiteral("funcs") << QStringLiteral("g() { PATH=/usr/bin:/bin; }\n");
        QTest::newRow(qPrintable(QStringLiteral("a file read by ., the entry, then ")
                          + QString(after).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << files << true << true;
    }
    QTest::newRow("a function that sets PATH, the block, then a call of it")
        << inBothFiles(pathReset + block + QStringLiteral("f\n")) << false << true;
    // What any definition of a function holds counts at its calls: one
    // that another's body makes anew (bash runs it when the outer one is
    // called), one that never runs (if false, a subshell), a call on the
    // defining line, a body not in braces.
    QTest::newRow("a function defined in another's body, called after the entry")
        << inBothFiles(QStringLiteral("f() { g() { PATH=/usr/bin:/bin; }; }\ng() { :; }\n") + entry
               + QStringLiteral("f\ng\n"))
        << false << true;
    QTest::newRow("a function redefined inside if false, called after the entry")
        << inBothFiles(pathReset + entry + QStringLiteral("if false; then f() { :; }; fi\nf\n")) << false << true;
    QTest::newRow("a function redefined in a subshell, called after the entry")
        << inBothFiles(pathReset + entry + QStringLiteral("( f() { :; } )\nf\n")) << false << true;
    QTest::newRow("the entry, then a function defined and called on one line")
        << inBothFiles(entry + QStringLiteral("f() { PATH=/usr/bin:/bin; }; f\n")) << false << true;
    QTest::newRow("a function whose body is a for loop, called after the entry")
        << inBothFiles(QStringLiteral("f() for x in 1; do PATH=/usr/bin:/bin; done\n") + entry + QStringLiteral("f\n"))
        << false << true;
    // An ERR trap runs at a failing command after the entry: the block
    // goes after the file's last line. A DEBUG trap runs before every later
    // command, the shell's own included: no block can take.
    QTest::newRow("the entry, then an ERR trap that sets PATH and a failing command")
        << inBothFiles(entry + QStringLiteral("trap 'PATH=/usr/bin:/bin' ERR\nfalse\n")) << false << true;
    QTest::newRow("the entry, then a DEBUG trap that sets PATH")
        << inBothFiles(entry + QStringLiteral("trap 'PATH=/usr/bin:/bin' DEBUG\n")) << false << false;
    // A handler that only prints, with the running command in a terminal
    // title (plain parameters in echo's words assign nothing),
    // is harmless, also in a case on TERM: a block before it takes. One
    // whose words hold arithmetic takes the entry back there.
    const auto titleCase = [](const QString& command) {
        return QStringLiteral("case \"$TERM\" in\nxterm*|rxvt*)\n    trap '") + command
            + QStringLiteral("' DEBUG\n    ;;\nesac\n");
    };
    QTest::newRow("a DEBUG trap that sets the terminal title, in a case on TERM, no block yet") << inBothFiles(
        titleCase(QStringLiteral("echo -ne \"\\033]0;${BASH_COMMAND}\\007\"")) + QStringLiteral("export EDITOR=vi\n"))
                                                                                                << false << true;
    QTest::newRow("the block, then a DEBUG trap that sets the terminal title, in a case on TERM")
        << inBothFiles(block + titleCase(QStringLiteral("echo -n \"\\033]0;$USER: $BASH_COMMAND\\007\""))) << true
        << true;
    QTest::newRow("the entry, then a DEBUG trap whose echo holds arithmetic, in a case") << inBothFiles(
        entry + QStringLiteral("case x in\nx)\n  trap 'echo \"${BASH_COMMAND}$((PATH=0))\"' DEBUG\n  ;;\nesac\n"))
                                                                                         << false << false;
    // A DEBUG handler's text is parsed each time it runs: an alias defined
    // after the trap for a word it names runs at each later command of an
    // interactive shell, and no block after the trap takes.
    for (const QStringList& row : QList<QStringList> {
             { QString(), QStringLiteral("trap a DEBUG\nalias a='unset PATH'\n") },
             { QStringLiteral("alias a=:\ntrap a DEBUG\n"), QStringLiteral("alias a='unset PATH'\n") },
             { QStringLiteral("t() { :; }\ntrap t DEBUG\n"), QStringLiteral("alias t='unset PATH'\n") },
             { QString(), QStringLiteral("alias a=:\ntrap 'a' DEBUG\nunalias a\nalias a='unset PATH'\n") } })
        QTest::newRow(qPrintable(functionRow(row))) << inBothFiles(row.at(0) + entry + row.at(1)) << false << false;
    // With tracing on, PS4 is expanded at each command (after its words,
    // before it runs and looks up its name), the shell's own included: one
    // whose arithmetic assigns PATH leaves no place for a block, whichever
    // comes first; a PS4 of plain expansions changes nothing.
    for (const QStringList& row : QList<QStringList> {
             { QString(), QStringLiteral("PS4='$((PATH=0))'\nset -x\n:\n") },
             { QStringLiteral("set -o xtrace\n"), QStringLiteral("PS4='+$((PATH=0)) '\n:\n") },
             { QStringLiteral("export PS4='${x:=1}$((PATH=0))'\nshopt -so xtrace\n"), QStringLiteral("cd .\n") } })
        QTest::newRow(qPrintable(functionRow(row))) << inBothFiles(row.at(0) + entry + row.at(1)) << false << false;
    // So does a PS4 given its text by printf -v, read, mapfile, for, an
    // expansion of another variable or ${PS4:=...}, and tracing turned on
    // through an expansion.
    for (const QString& after : { QStringLiteral("printf -v PS4 '$((PATH=0))'\nset -x\n:\n"),
             QStringLiteral("read -r PS4 <<< '$((PATH=0))'\nset -x\n:\n"),
             QStringLiteral("mapfile -t PS4 <<< '$((PATH=0))'\nset -x\n:\n"),
             QStringLiteral("for PS4 in '$((PATH=0))'; do :; done\nset -x\n:\n"),
             QStringLiteral("x='$((PATH=0))'\nPS4=$x\nset -x\n:\n"),
             QStringLiteral("unset PS4\n: ${PS4:='$((PATH=0))'}\nset -x\n:\n"),
             QStringLiteral("PS4='$((PATH=0))'\no=x\nset -$o\n:\n"),
             QStringLiteral("f() { printf -v PS4 '$((PATH=0))'; }\nf\nset -x\n:\n") })
        QTest::newRow(qPrintable(QStringLiteral("the entry, then ") + QString(after).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << inBothFiles(entry + after) << false << false;
    // Tracing turned on with the option in quotes, and a PS4 named in
    // quotes, are what bash sees without the quotes.
    for (const QString& after : { QStringLiteral("PS4='$((PATH=0))'\nset '-x'\n:\n"),
             QStringLiteral("PS4='$((PATH=0))'\nset -o 'xtrace'\n:\n"),
             QStringLiteral("printf -v \"PS4\" '$((PATH=0))'\nset -x\n:\n"),
             QStringLiteral("export 'PS4=$((PATH=0))'\nset -x\n:\n"),
             QStringLiteral("declare \"PS4=\\$((PATH=0))\"\nshopt -so \"xtrace\"\n:\n"),
             QStringLiteral("set \"-x\"\nread -r \"PS4\" <<< '$((PATH=0))'\n:\n") })
        QTest::newRow(qPrintable(QStringLiteral("the entry, then ") + QString(after).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << inBothFiles(entry + after) << false << false;
    // Element 0 of a plain variable is the variable itself: assigning or
    // unsetting element 0 of PATH takes the entry back.
    for (const QString& after : { QStringLiteral("PATH[0]=/usr/bin:/bin\n"), QStringLiteral("unset PATH[0]\n") })
        QTest::newRow(qPrintable(QStringLiteral("the entry, then ") + after.trimmed())) << inBothFiles(entry + after)
                                                                                     << false << true;
    // So is element 0 of HOME: the entry after it names another folder.
    QTest::newRow("HOME[0]=/tmp, then the block") << inBothFiles(QStringLiteral("HOME[0]=/tmp\n") + block) << false
                                                  << false;
    // A case attribute on PATH (declare -u, typeset -xu, also given in a
    // function's body) changes each later value of PATH, the block's own
    // too: the entry is taken back and no block takes after it.
    for (const QStringList& row :
        QList<QStringList> { { QString(), QStringLiteral("declare -u PATH\nPATH=\"$PATH:/opt/bin\"\n") },
            { QString(), QStringLiteral("typeset -xu PATH\nPATH=\"$PATH:/opt/bin\"\n") },
            { QStringLiteral("f() { declare -gu PATH; }\n"), QStringLiteral("f\nPATH=\"$PATH:/opt/bin\"\n") } })
        QTest::newRow(qPrintable(functionRow(row))) << inBothFiles(row.at(0) + entry + row.at(1)) << false << false;
    addRowsWithLinesBefore("typeset -u PATH", QStringLiteral("typeset -u PATH\n"), false);
    // With the keyword option on, export and declare take NAME=VALUE for
    // the command's environment and assign nothing: an entry after it does
    // not take, a block before it does.
    for (const char* option : { "set -k", "set -o keyword", "shopt -so keyword" })
        addRowsWithLinesBefore(option, QLatin1String(option) + QLatin1Char('\n'), true);
    QTest::newRow("set -k, then the entry") << inBothFiles(QStringLiteral("set -k\n") + entry) << false << true;
    // A redirection "{NAME}>FILE" puts the number of the descriptor it opens
    // in NAME: in PATH it takes the entry back (a block after it takes), in
    // HOME it changes what the entry after it names.
    for (const QStringList& row : QList<QStringList> { { QString(), QStringLiteral("exec {PATH}>/dev/null\n") },
             { QString(), QStringLiteral(": {PATH}>/dev/null\n") },
             { QString(), QStringLiteral("true {PATH}</dev/null\n") },
             { QString(), QStringLiteral("{ :; } {PATH}>/dev/null\n") },
             { QStringLiteral("f() { : {PATH}>/dev/null; }\n"), QStringLiteral("f\n") },
             { QStringLiteral("f() { :; }\n"), QStringLiteral("f {PATH}>/dev/null\n") } })
        QTest::newRow(qPrintable(functionRow(row))) << inBothFiles(row.at(0) + entry + row.at(1)) << false << true;
    addRowsWithLinesBefore("a descriptor put in HOME", QStringLiteral(": {HOME}</dev/null\n"), true);
    // A RETURN trap runs its text where a function returns: one set in a
    // body at that function's return, one at the top level, with function
    // tracing on, at the return of each function called later. A block after
    // the last call takes; a trap that only prints changes nothing.
    for (const QStringList& row :
        QList<QStringList> { { QStringLiteral("f() { trap 'PATH=/usr/bin:/bin' RETURN; }\n"), QStringLiteral("f\n") },
            { QStringLiteral("f() { trap 'unset PATH' RETURN; :; }\n"), QStringLiteral("if true; then f; fi\n") },
            { QString(), QStringLiteral("trap 'PATH=/usr/bin:/bin' RETURN\nset -T\nf() { :; }\nf\n") },
            { QStringLiteral("set -o functrace\n"),
                QStringLiteral("trap 'PATH=/usr/bin:/bin' RETURN\nf() { :; }\nf\n") },
            { QStringLiteral("shopt -s extdebug\ng() { trap 'PATH=/usr/bin:/bin' RETURN; }\ng\n"),
                QStringLiteral("f() { :; }\nf\n") } })
        QTest::newRow(qPrintable(functionRow(row))) << inBothFiles(row.at(0) + entry + row.at(1)) << false << true;
    // (declare leaves no place for a block after it.)
    QTest::newRow("a RETURN trap, the entry, then declare -ft f and f") << inBothFiles(
        QStringLiteral("trap 'PATH=/usr/bin:/bin' RETURN\nf() { :; }\n") + entry + QStringLiteral("declare -ft f\nf\n"))
                                                                        << false << false;
    for (const QStringList& row :
        QList<QStringList> { { QStringLiteral("f() { trap 'echo bye' RETURN; }\n"), QStringLiteral("f\n") },
            { QStringLiteral("set -T\ntrap : RETURN\nf() { :; }\n"), QStringLiteral("f\n") },
            { QStringLiteral("trap 'PATH=/usr/bin:/bin' RETURN\nf() { :; }\n"), QStringLiteral("f\n") } })
        QTest::newRow(qPrintable(functionRow(row))) << inBothFiles(row.at(0) + entry + row.at(1)) << true << true;
    // A file read by "." or text run by eval may give a name the integer
    // attribute (then an assignment of text that names PATH to it assigns
    // PATH) or give PS4 a value that assigns (then tracing turned on runs
    // it at each command).
    for (const QStringList& row :
        QList<QStringList> { { QStringLiteral(". \"$HOME/settings\"\n"), QStringLiteral("n=PATH=0\n"),
                                 QStringLiteral("declare -i n\n") },
            { QStringLiteral("eval 'declare -i n'\n"), QStringLiteral("read n <<< PATH=0\n"), QString() },
            { QStringLiteral("f() { n=PATH=0; }\nsource ~/settings\n"), QStringLiteral("f\n"),
                QStringLiteral("declare -i n\n") },
            { QStringLiteral(". ~/settings\n"), QStringLiteral("set -x\n:\n"), QStringLiteral("PS4='$((PATH=0))'\n") },
            { QStringLiteral("eval \"PS4='\\$((PATH=0))'\"\n"), QStringLiteral("set -x\n:\n"), QString() } }) {
        QStringList files = inBothFiles(row.at(0) + entry + row.at(1));
        files << QStringLiteral("settings") << row.at(2);
        QTest::newRow(qPrintable(functionRow(row.mid(0, 2))))
            << files << false << !row.at(1).startsWith(QLatin1String("set -x"));
    }
    // (An assignment to PATH itself is read as such: one that keeps the
    // folder keeps the entry after such a line too.)
    QTest::newRow(". ~/settings, the entry, then PATH=\"$PATH:/opt/bin\"")
        << (inBothFiles(QStringLiteral(". ~/settings\n") + entry + QStringLiteral("PATH=\"$PATH:/opt/bin\"\n"))
               << QStringLiteral("settings") << QStringLiteral("export EDITOR=vi\n"))
        << true << true;
    // A value of text and expansions of HOME alone is a path, not an
    // assignment, as arithmetic: it assigns nothing, also where the sourced
    // file declared the name integer. Another expansion may give any text.
    // A for loop over such a name gives it each of its words as arithmetic.
    for (const auto& [after, setUp] : QList<std::pair<QString, bool>> {
             { QStringLiteral("export GOPATH=\"$HOME/go\"\n"), true },
             { QStringLiteral("export NVM_DIR=\"${HOME}/.nvm\"\n"), true },
             { QStringLiteral("x=~/bin\n"), true },
             { QStringLiteral("n=$y\n"), false },
             { QStringLiteral("for n in a b; do :; done\n"), true },
             { QStringLiteral("for n in a PATH=0; do :; done\n"), false },
             { QStringLiteral("for n in $y; do :; done\n"), false },
             { QStringLiteral("for n in $HOME/go \"${HOME}/.nvm\" ~/bin; do :; done\n"), true } }) {
        QStringList files = inBothFiles(QStringLiteral(". ~/settings\n") + entry + after);
        files << QStringLiteral("settings") << QStringLiteral("declare -i GOPATH NVM_DIR x n\ny=PATH=0\n");
        QTest::newRow(qPrintable(QStringLiteral(". ~/settings, the entry, then ") + after.trimmed()))
            << files << setUp << true;
    }
    QTest::newRow("PS4 of the line and function, set -x, then the block")
        << inBothFiles(QStringLiteral("PS4='+ ${BASH_SOURCE}:${LINENO}:${FUNCNAME[0]:+${FUNCNAME[0]}(): }'\nset -x\n") + block)
        << true << true;
    // A value given to a variable with the integer attribute (declare -i,
    // then each later assignment to it) is arithmetic: the block goes after
    // it.
    QTest::newRow("the entry, then declare -i z=PATH=0")
        << inBothFiles(entry + QStringLiteral("declare -i z=PATH=0\n")) << false << true;
    QTest::newRow("no entry, x=PATH=0 then declare -i z=x")
        << inBothFiles(QStringLiteral("x=PATH=0\ndeclare -i z=x\n")) << false << true;
    QTest::newRow("declare -i n, x=PATH=0, the entry, then n=x")
        << inBothFiles(QStringLiteral("declare -i n=1\nx=PATH=0\n") + entry + QStringLiteral("n=x\n")) << false << true;
    // What a function's body assigns is arithmetic where the name has the
    // integer attribute at the call, also one given after the definition
    // (before or after the entry, after a harmless call).
    for (const QStringList& row : QList<QStringList> {
             { QStringLiteral("f() { n=PATH=0; }\n"), QStringLiteral("declare -i n\nf\n") },
             { QStringLiteral("f() { n=PATH=0; }\ndeclare -i n\n"), QStringLiteral("f\n") },
             { QStringLiteral("f() { n+=PATH=0; }\n"), QStringLiteral("declare -i n\nf\n") },
             { QStringLiteral("f() { n=PATH=0; }\nf\n"), QStringLiteral("declare -i n\nf\n") },
             { QStringLiteral("f() { n=x; }\nf\n"), QStringLiteral("x=PATH=0\ndeclare -i n\nf\n") },
             { QStringLiteral("f() { read n <<< PATH=0; }\n"), QStringLiteral("typeset -i n\nf\n") },
             { QStringLiteral("f() { for n in PATH=0; do :; done; }\n"), QStringLiteral("declare -i n\nf\n") } })
        QTest::newRow(qPrintable(functionRow(row))) << inBothFiles(row.at(0) + entry + row.at(1)) << false << true;
    // An arithmetic expansion inside the word of ${NAME:-WORD},
    // ${NAME-WORD}, ${NAME:=WORD} (y unset) or the replacement of
    // ${NAME/PATTERN/WORD} (y set) assigns where the word is expanded, in
    // a command, an assignment, a case item's pattern on its own line and
    // an array's elements over lines: where it assigns only PATH, a block
    // after it takes.
    for (const QString& after : { QStringLiteral(": \"${y:-$((PATH=0))}\"\n"),
             QStringLiteral(": ${y:=$((PATH=0))}\n"), QStringLiteral("x=\"${y:-$((PATH=0))}\"\n"),
             QStringLiteral("case x in\n  *\"${y:=$((PATH=0))}\"*) ;;\nesac\n"),
             QStringLiteral("a=(\n  \"${y:=$((PATH=0))}\"\n)\n"), QStringLiteral("[[ ${y-$((PATH=0))} ]]\n"),
             QStringLiteral("y=x\n: \"${y/x/$((PATH=0))}\"\n") })
        QTest::newRow(qPrintable(QStringLiteral("the entry, then ") + QString(after).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << inBothFiles(entry + after) << false << true;
    // read, printf -v, for, mapfile and an element's assignment give an
    // integer variable arithmetic too. (After declare -ai, an option
    // besides -i, -g and -x, the set-up has no place for its block.)
    for (const QString& assigning :
        { QStringLiteral("declare -i n\nread n <<< 'PATH=0'\n"), QStringLiteral("declare -i n\nprintf -v n 'PATH=0'\n"),
            QStringLiteral("declare -i n\nfor n in PATH=0; do :; done\n"),
            QStringLiteral("declare -ai a\nmapfile -t a <<< 'PATH=0'\n"),
            QStringLiteral("declare -ai a\nread -a a <<< 'PATH=0'\n"), QStringLiteral("declare -i n\nn[0]=PATH=0\n") })
        QTest::newRow(qPrintable(
            QStringLiteral("the entry, then ") + QString(assigning).replace(QLatin1Char('\n'), QLatin1Char('|'))))
            << inBothFiles(entry + assigning) << false << !assigning.startsWith(QLatin1String("declare -ai"));
    // Brace expansion makes PATH or HOME of a word that is neither (unset
    // {P,Q}ATH is unset PATH QATH; HOME is /tmp where the entry runs after
    // export {HOME,X}=/tmp); in the command word, {unset,PATH} runs unset
    // PATH, {f,} and f{,} call f.
    QTest::newRow("the entry, then unset {P,Q}ATH")
        << inBothFiles(entry + QStringLiteral("unset {P,Q}ATH\n")) << false << true;
    QTest::newRow("the entry, then export {PATH,X}=/usr/bin:/bin")
        << inBothFiles(entry + QStringLiteral("export {PATH,X}=/usr/bin:/bin\n")) << false << true;
    QTest::newRow("a function whose body unsets {P,Q}ATH, called after the entry")
        << inBothFiles(QStringLiteral("f() { unset {P,Q}ATH; }\n") + entry + QStringLiteral("f\n")) << false << true;
    QTest::newRow("export {HOME,X}=/tmp, then the entry")
        << inBothFiles(QStringLiteral("export {HOME,X}=/tmp\n") + entry) << false << true;
    QTest::newRow("the entry, then {unset,PATH}") << inBothFiles(entry + QStringLiteral("{unset,PATH}\n")) << false
                                                    << true;
    QTest::newRow("a function that sets PATH, the entry, then {f,}")
        << inBothFiles(pathReset + entry + QStringLiteral("{f,}\n")) << false << true;
    QTest::newRow("a function that sets PATH, the entry, then f{,}")
        << inBothFiles(pathReset + entry + QStringLiteral("f{,}\n")) << false << true;
    // A sequence expression gives letters its word does not hold: {O..Q}ATH
    // is OATH PATH QATH, PA{S..U}H is PASH PATH PAUH, {G..I}OME is GOME
    // HOME IOME.
    QTest::newRow("the entry, then unset {O..Q}ATH")
        << inBothFiles(entry + QStringLiteral("unset {O..Q}ATH\n")) << false << true;
    QTest::newRow("the entry, then unset PA{S..U}H")
        << inBothFiles(entry + QStringLiteral("unset PA{S..U}H\n")) << false << true;
    QTest::newRow("export {G..I}OME=/tmp, then the entry")
        << inBothFiles(QStringLiteral("export {G..I}OME=/tmp\n") + entry) << false << true;
    // A CHLD trap runs each time a child ends, in login and interactive
    // shells alike.
    for (const QString& signal : { QStringLiteral("CHLD"), QStringLiteral("SIGCHLD"), QStringLiteral("17") })
        QTest::newRow(qPrintable(QStringLiteral("the entry, then a ") + signal
                          + QStringLiteral(" trap that sets PATH and an external command")))
            << inBothFiles(entry + QStringLiteral("trap 'PATH=/usr/bin:/bin' ") + signal
                   + QStringLiteral("\nls / > /dev/null\n"))
            << false << true;
    QTest::newRow("a function that sets PATH, called in a prompt, before the block")
        << inBothFiles(pathReset + QStringLiteral("PROMPT_COMMAND=f\nPS1='$(f)\\$ '\n") + block) << true << true;
    // Arithmetic of numbers and of names the file gives numbers only.
    QTest::newRow("arithmetic of plain numbers after the block")
        << inBothFiles(block
               + QStringLiteral("n=3\n(( n > 2 ))\n: $(( n + 1 ))\nlet n++\n(( BASH_VERSINFO[0] >= 4 ))\n"
                                "for (( i = 0; i < n; i++ )); do :; done\n"))
        << true << true;
    // Arithmetic as prompts, timers and build settings use it (in function
    // bodies, on what commands and parameters give) does not keep a block
    // after it from counting.
    QTest::newRow("arithmetic of prompt functions, commands and parameters before the block")
        << inBothFiles(QStringLiteral("f() { local rc=$?; (( rc != 0 )) && echo \"$rc\"; }\n"
                                "timer_stop() { timer_show=$((SECONDS - timer)); }\n"
                                "g() { local n=$1; echo $((n * 2)); }\n"
                                "export MAKEFLAGS=\"-j$(( $(nproc) + 1 ))\"\n"
                                "n=$(nproc)\n: $((n + 1))\n"
                                "if (( $(id -u) >= 0 )); then :; fi\n"
                                "v=${BASH_VERSION%%.*}\nif (( v >= 4 )); then :; fi\n"
                                "dirs=(a b)\nfor (( i = 0; i < ${#dirs[@]}; i++ )); do :; done\n"
                                "ask() { read -r -p \"Go on? \" answer; }\n"
                                "opts() { while getopts \"ab:\" o \"$@\"; do :; done; }\n"
                                "upvar() {\n  local -n ref=$1\n  ref=$2\n}\n"
                                "up() { unset -v \"$1\"; local -n r=$1; r=1; }\n"
                                "for i in 0 1 2; do c[i]=\"\\e[3${i}m\"; done\n"
                                "cd . && (( ${#_} > 0 ))\n")
               + block)
        << true << true;
}

void CvCliInstallTest::checkPathAgainstBash()
{
    QFETCH(QStringList, files);
    QFETCH(bool, setUp);
    QFETCH(bool, repaired);
    InstallFixture f;
    f.kit.setEnvironmentValue(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    for (qsizetype i = 0; i + 1 < files.size(); i += 2) {
        if (files.at(i).endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(f.homeFile(files.at(i))));
        else if (files.at(i).endsWith(QLatin1Char('@')))
            QVERIFY(QFile::link(files.at(i + 1), f.homeFile(files.at(i).chopped(1))));
        else if (files.at(i).endsWith(QLatin1Char('*')))
            f.kit.makeFile(f.homeFile(files.at(i).chopped(1)), files.at(i + 1).toUtf8(), true);
        else
            f.kit.makeFile(f.homeFile(files.at(i)), files.at(i + 1).toUtf8());
    }
    const QString home = f.kit.home();
    // The row says what bash does.
    QCOMPARE(bashFindsLocalBin(home, QStringLiteral("-lc")) && bashFindsLocalBin(home, QStringLiteral("-ic")), setUp);
    DeveloperWorkspaceService& service = f.build();
    const CvCliProbe& probe = service.developerTools().cvCli();
    QCOMPARE(awaitTask(probe.cvCliDefaultShellPathIsConfigured()), setUp);

    const QStringList read = service.developerTools().shellStartupFiles().paths();
    const QMap<QString, QByteArray> beforeStep = homeFiles(home);
    const InstallFixture::ScriptRun run = f.runStep(service.developerInstalls().steps().cvCli().ensureShellPathStep());
    // It ends without bash's own errors ("Is a directory").
    const QString said = run.lines.join(QLatin1Char('\n'));
    QVERIFY2(run.exitCode == 0 && !said.contains(QLatin1String("directory"), Qt::CaseInsensitive), qPrintable(said));
    // The step's reader and the app's read each file alike.
    for (const QString& file : read) {
        // (Names stand at even places: a link's text may be a name too.)
        qsizetype index = files.indexOf(QFileInfo(file).fileName());
        while (index > 0 && index % 2 != 0)
            index = files.indexOf(QFileInfo(file).fileName(), index + 1);
        const QString before = index >= 0 ? files.at(index + 1) : QString();
        QCOMPARE(run.lines.contains(QStringLiteral("cv CLI PATH bereits in ") + file),
            shellStartupTextHasEntry(before, CvCliProbe::shellPathEntry(), AsdfManagedShell::bash,
                file.endsWith(QLatin1String("/.bashrc"))));
        // Where no block takes, none is written, and the step says so.
        if (!repaired) {
            QCOMPARE(f.readHomeFile(QFileInfo(file).fileName()), before.toUtf8());
            QVERIFY2(std::any_of(run.lines.cbegin(), run.lines.cend(),
                         [&file](const QString& line) {
                             return line == QStringLiteral("cv CLI PATH bereits in ") + file
                                 || line.startsWith(
                                     QStringLiteral("cv CLI PATH nicht in ") + file + QStringLiteral(" eingetragen: "));
                         }),
                qPrintable(run.lines.join(QLatin1Char('\n'))));
        }
    }
    // The repair took where the shell runs to its command, and the app
    // says what bash has. Where the step changed no file, bash would read
    // what it read above and answer as it did there, and a second run would
    // read what the first read.
    const bool changed = homeFiles(home) != beforeStep;
    QCOMPARE(changed
            ? bashFindsLocalBin(home, QStringLiteral("-lc")) && bashFindsLocalBin(home, QStringLiteral("-ic"))
            : setUp,
        repaired);
    QCOMPARE(awaitTask(probe.cvCliDefaultShellPathIsConfigured()), repaired);
    if (!changed)
        return;
    // A second run changes nothing more.
    QByteArrayList written;
    for (const QString& file : read)
        written << f.readHomeFile(QFileInfo(file).fileName());
    QCOMPARE(f.runStep(service.developerInstalls().steps().cvCli().ensureShellPathStep()).exitCode, 0);
    for (qsizetype i = 0; i < read.size(); ++i)
        QCOMPARE(f.readHomeFile(QFileInfo(read.at(i)).fileName()), written.at(i));
}

// Tools installed after the set-up append lines to ~/.bashrc that the
// check cannot follow (". FILE", "source", "eval"): the set-up moves its own
// block after them, keeps every other line as it was, and the check then
// says what bash has.
void CvCliInstallTest::pathSetUpMovesItsBlockPastToolLines_data()
{
    QTest::addColumn<QString>("toolLines");
    QTest::newRow("nvm") << QStringLiteral("export NVM_DIR=\"$HOME/.nvm\"\n"
                                           "[ -s \"$NVM_DIR/nvm.sh\" ] && \\. \"$NVM_DIR/nvm.sh\"  # This loads nvm\n"
                                           "[ -s \"$NVM_DIR/bash_completion\" ] && \\. \"$NVM_DIR/bash_completion\"\n");
    QTest::newRow("nvm, then nvm use") << QStringLiteral(
        "export NVM_DIR=\"$HOME/.nvm\"\n[ -s \"$NVM_DIR/nvm.sh\" ] && \\. \"$NVM_DIR/nvm.sh\"\nnvm use default >/dev/null 2>&1\n");
    QTest::newRow("pyenv") << QStringLiteral("export PYENV_ROOT=\"$HOME/.pyenv\"\n"
                                             "[[ -d $PYENV_ROOT/bin ]] && export PATH=\"$PYENV_ROOT/bin:$PATH\"\n"
                                             "eval \"$(pyenv init - bash 2>/dev/null)\"\npyenv shell system 2>/dev/null\n");
    QTest::newRow("rustup") << QStringLiteral(". \"$HOME/.cargo/env\"\n");
    QTest::newRow("conda") << QStringLiteral(
        "# >>> conda initialize >>>\n"
        "__conda_setup=\"$('/home/u/miniconda3/bin/conda' 'shell.bash' 'hook' 2> /dev/null)\"\n"
        "if [ $? -eq 0 ]; then\n    eval \"$__conda_setup\"\nelse\n"
        "    if [ -f \"/home/u/miniconda3/etc/profile.d/conda.sh\" ]; then\n"
        "        . \"/home/u/miniconda3/etc/profile.d/conda.sh\"\n    else\n"
        "        export PATH=\"/home/u/miniconda3/bin:$PATH\"\n    fi\nfi\nunset __conda_setup\n"
        "# <<< conda initialize <<<\n");
    QTest::newRow("conda, then conda activate") << QStringLiteral(
        "__conda_setup=\"$('/home/u/miniconda3/bin/conda' 'shell.bash' 'hook' 2> /dev/null)\"\n"
        "if [ $? -eq 0 ]; then\n    eval \"$__conda_setup\"\nfi\nunset __conda_setup\nconda activate base 2>/dev/null\n");
    QTest::newRow("brew") << QStringLiteral(
        "test -d ~/.linuxbrew && eval \"$(~/.linuxbrew/bin/brew shellenv)\"\n"
        "test -d /home/linuxbrew/.linuxbrew && eval \"$(/home/linuxbrew/.linuxbrew/bin/brew shellenv)\"\n");
    QTest::newRow("sdkman") << QStringLiteral(
        "#THIS MUST BE AT THE END OF THE FILE FOR SDKMAN TO WORK!!!\nexport SDKMAN_DIR=\"$HOME/.sdkman\"\n"
        "[[ -s \"$HOME/.sdkman/bin/sdkman-init.sh\" ]] && source \"$HOME/.sdkman/bin/sdkman-init.sh\"\n");
    QTest::newRow("direnv, starship, fzf") << QStringLiteral(
        "eval \"$(direnv hook bash)\"\neval \"$(starship init bash)\"\n[ -f ~/.fzf.bash ] && source ~/.fzf.bash\n");
}

void CvCliInstallTest::pathSetUpMovesItsBlockPastToolLines()
{
    QFETCH(QString, toolLines);
    const auto skel = [](const char* name) {
        QFile file(QStringLiteral(DEBIAN_SKEL_DIR "/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString bashrc = skel("bashrc") + QLatin1Char('\n') + pathBlock + toolLines;
    InstallFixture f;
    f.kit.setEnvironmentValue(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    f.kit.makeFile(f.homeFile(QStringLiteral(".profile")), skel("profile").toUtf8());
    f.kit.makeFile(f.homeFile(QStringLiteral(".bashrc")), bashrc.toUtf8());
    const QString home = f.kit.home();
    QVERIFY(bashFindsLocalBin(home, QStringLiteral("-ic")));
    DeveloperWorkspaceService& service = f.build();
    const InstallStep step = service.developerInstalls().steps().cvCli().ensureShellPathStep();
    const InstallFixture::ScriptRun run = f.runStep(step);
    QCOMPARE(run.exitCode, 0);
    const QString file = f.homeFile(QStringLiteral(".bashrc"));
    QVERIFY2(run.lines.contains(QStringLiteral("cv CLI PATH in ") + file + QStringLiteral(" eingetragen")),
        qPrintable(run.lines.join(QLatin1Char('\n'))));
    QVERIFY(bashFindsLocalBin(home, QStringLiteral("-lc")) && bashFindsLocalBin(home, QStringLiteral("-ic")));
    QVERIFY(awaitTask(service.developerTools().cvCli().cvCliDefaultShellPathIsConfigured()));
    // One block, after the tool's lines; every other line stays, in its
    // order, and one blank line comes with the block.
    const QString moved = QString::fromUtf8(f.readHomeFile(QStringLiteral(".bashrc")));
    QCOMPARE(moved.count(pathBlock), 1);
    QVERIFY2(moved.indexOf(pathBlock) > moved.indexOf(toolLines), qPrintable(moved));
    const auto otherLines = [](QString text) { return text.remove(pathBlock).split(QLatin1Char('\n')); };
    QStringList before = otherLines(bashrc);
    QStringList after = otherLines(moved);
    QCOMPARE(after.count(QString()), before.count(QString()) + 1);
    before.removeAll(QString());
    after.removeAll(QString());
    QCOMPARE(after, before);
    const InstallFixture::ScriptRun again = f.runStep(step);
    QVERIFY(again.lines.contains(QStringLiteral("cv CLI PATH bereits in ") + file));
    QCOMPARE(f.readHomeFile(QStringLiteral(".bashrc")), moved.toUtf8());
}

// After a command substitution over several lines the reader may have
// taken its end in the wrong place: a syntax error after it says nothing
// sure, so the entry before it does not count and no block is written.
void CvCliInstallTest::pathCheckCannotTellAfterASubstitutionOverLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("$( ) over lines, then fi") << pathBlock + QStringLiteral("x=$(\n  echo a\n)\nfi\n");
    QTest::newRow("backticks over lines, then fi") << pathBlock + QStringLiteral("x=`\n  echo a\n`\nfi\n");
    QTest::newRow("$( ) over lines, then a stray )")
        << pathBlock + QStringLiteral("x=$(\n  echo a\n)\nexport EDITOR=vi\n)\n");
}

void CvCliInstallTest::pathCheckCannotTellAfterASubstitutionOverLines()
{
    QFETCH(QString, text);
    InstallFixture f;
    f.kit.setEnvironmentValue(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    for (const QString& name : { QStringLiteral(".bash_profile"), QStringLiteral(".bashrc") })
        f.kit.makeFile(f.homeFile(name), text.toUtf8());
    DeveloperWorkspaceService& service = f.build();
    QVERIFY(!awaitTask(service.developerTools().cvCli().cvCliDefaultShellPathIsConfigured()));
    const InstallFixture::ScriptRun run = f.runStep(service.developerInstalls().steps().cvCli().ensureShellPathStep());
    QCOMPARE(run.exitCode, 0);
    for (const QString& name : { QStringLiteral(".bash_profile"), QStringLiteral(".bashrc") }) {
        QCOMPARE(f.readHomeFile(name), text.toUtf8());
        const QString said = QStringLiteral("cv CLI PATH nicht in ") + f.homeFile(name)
            + QStringLiteral(" eingetragen: Bash liest die Datei nur bis");
        QVERIFY2(std::any_of(run.lines.cbegin(), run.lines.cend(),
                     [&said](const QString& line) { return line.startsWith(said); }),
            qPrintable(run.lines.join(QLatin1Char('\n'))));
    }
}

// Arithmetic or an assignment to PATH that bash reaches through a context
// the readers do not follow (an offset, a subscript, a descriptor's name,
// a trap, an indirection): after the entry it takes it back, before the
// entry the block goes after it or nowhere.
void CvCliInstallTest::pathCheckFindsHiddenAssignments_data()
{
    addPathCheckColumns();
    const QString& block = pathBlock;
    const char* const ordinary = "d=${PWD:0:1}; t=${PWD: -1}; f=${BASH_SOURCE[0]}; n=${#BASH_SOURCE[@]}\n"
                                 "a=(x y z); i=1; : \"${a[i]}\" \"${a[$i]}\" \"${a[i+1]}\" \"${a[@]:1:2}\"\n"
                                 "a[i+1]=w; unset 'a[0]'; [[ -v a[1] ]] && [[ $# -eq 0 ]] && [[ $i -lt 2 ]]\n"
                                 "for k in \"${!a[@]}\"; do :; done; : \"${!BASH_V*}\" \"${BASH_VERSINFO[0]}\"\n"
                                 "b=([0]=x [i+1]=y [$i]=z)\n"
                                 "cat <<EOF >/dev/null\n${HOME} ${PWD:0:1} $((i + 1))\nEOF\n: <<'EOF'\n$((PATH=0))\nEOF\n";
    const char* const validArithmetic = "a=(1 2); i=0; : \"${a[${#a[@]}-1]}\" \"${a[$((i+1))]}\"; a[i++]=x\n"
                                        "a[0x1f]=1; a[-1]=y; a[i,1]=w; unset 'a[i*2]'\n"
                                        "declare -i n; n=0x10; n=-3; n+=1\n"
                                        "a[4/2]=1; a[2**3]=1; a[i%=3]=1; n=7%3; n=$((1)); n=\"$[2]\"\n";
    // Names given numbers, words, nothing or an expansion, then read as
    // arithmetic (a loop's name, a column count, an empty default).
    const char* const namedValues = "c=(); for i in 0 1 2; do c[i]=x; done; w=abc; s=''; j=$((i + 1)); k=$(echo 5)\n"
                                    ": \"${c[i]}\" \"${c[$j]}\" \"${c[w]}\" \"${c[s]}\" \"${PWD:0:k}\"; c[j]=y\n"
                                    "declare -i m; m=j; m=w; x=1+; x=2; c[x]=z; y=z; z=3; : \"${c[y]}\"\n";
    const char* const quotedIntegers = "declare -i m 'k=5' \"j\"=3; export 'm=7'; : ${k:=4} ${q=1}; declare -i q; : ${q:=2}\n"
                                       "f() { local -i 'r=1'; }; f\n";
    // An element nested 1025 deep: bash gives up ("expression recursion
    // level exceeded") and reads no further.
    static const QByteArray deeplyNested
        = "a[" + QByteArray("a[").repeated(1024) + "1" + QByteArray("]").repeated(1025) + "=1\n";
    struct Row { const char* name; const char* before; const char* after; bool setUp; bool repaired; };
    const Row rows[] = {
        // arithmetic outside $(( )) after the entry
        { "offset", "", "x=abc; : ${x:PATH=0}\n", false, true },
        { "length", "", "x=abc; : ${x:0:PATH=1}\n", false, true },
        { "subscript in expansion", "", ": ${a[PATH=0]}\n", false, true },
        { "subscript assigned", "", "a[PATH=0]=1\n", false, true },
        { "[[ -eq ]]", "", "[[ 1 -eq PATH=0 ]]\n", false, false },
        { "[[ -v ]]", "", "[[ -v a[PATH=0] ]]\n", false, true },
        { "test -v", "", "test -v 'a[PATH=0]'\n", false, true },
        // an element in a subscript is evaluated in turn
        { "nested subscript assigned", "", "a[a[PATH=0]]=1\n", false, true },
        { "nested subscript assigned, through a name", "", "x=PATH=0\na[a[x]]=1\n", false, true },
        { "nested subscript unset", "", "a=(1); unset 'a[a[PATH=0]]'\n", false, true },
        { "subscript nested 1025 deep, then the entry", deeplyNested.constData(), "", false, false },
        // {PATH} redirections
        { "{PATH}<<EOF", "", "exec {PATH}<<EOF\nx\nEOF\n", false, true },
        { "{PATH}<<<", "", "exec {PATH}<<<x\n", false, true },
        { "{PATH}> on a group", "", "{ :; } {PATH}>/dev/null\n", false, true },
        { "{PATH}> on a loop", "", "while false; do :; done {PATH}>/dev/null\n", false, true },
        { "{PATH}> before the command", "", "{PATH}>/dev/null :\n", false, true },
        { "{PATH[0]}>", "", ": {PATH[0]}>/dev/null\n", false, true },
        { "{PATH}> on a definition", "f() { :; } {PATH}>/dev/null\n", "f\n", false, true },
        // traps
        { "RETURN lowercase", "trap 'PATH=/usr/bin' return\nset -T\nf() { :; }\n", "f\n", false, true },
        { "RETURN after --", "trap -- 'PATH=/usr/bin' RETURN\nset -T\nf() { :; }\n", "f\n", false, true },
        { "DEBUG lowercase", "", "trap 'PATH=/usr/bin' debug\n", false, false },
        { "CHLD lowercase", "", "trap 'PATH=/usr/bin' sigchld\n/bin/true\n", false, true },
        // set -k
        { "set -hk", "set -hk\n", "", false, false },
        { "set -o keyword twice", "set -o emacs -o keyword\n", "", false, false },
        { "shopt -os keyword", "shopt -os keyword\n", "", false, false },
        { "builtin set -k", "builtin set -k\n", "", false, false },
        // case attributes after the entry, then a later assignment
        { "declare -u, then PATH=", "", "declare -u PATH\nPATH=\"$PATH:/opt/x\"\n", false, false },
        { "declare -x -u", "", "declare -x -u PATH\nPATH=\"$PATH:/opt/x\"\n", false, false },
        { "declare +x -u", "", "declare +x -u PATH\nPATH=\"$PATH:/opt/x\"\n", false, false },
        { "typeset -u --", "", "typeset -u -- PATH\nPATH=\"$PATH:/opt/x\"\n", false, false },
        // round 2
        { "unset a[...]", "a=(1)\n", "unset 'a[PATH=0]'\n", false, true },
        { "${!x} with a subscript", "x='a[PATH=0]'\n", ": ${!x}\n", false, false },
        { "[[ name -eq ]]", "x=PATH=0\n", "[[ x -eq 0 ]]\n", false, false },
        { "mapfile -C", "", "mapfile -t -C 'PATH=/usr/bin; :' -c 1 a <<< x\n", false, true },
        { "USR1 trap, /bin/kill $$", "", "trap 'PATH=/usr/bin' USR1\n/bin/kill -USR1 $$\n", false, false },
        { "coproc PATH", "", "coproc PATH { :; }\nwait\n", false, false },
        { "wait -p PATH", "", "/bin/true &\nwait -n -p PATH\n", false, false },
        { "PATH=${PATH#*:}", "", "PATH=${PATH#*:}\n", false, false },
        { "PATH=${PATH^^}", "", "PATH=${PATH^^}\n", false, false },
        { "PATH=${PATH:5}", "", "PATH=${PATH:5}\n", false, false },
        { "integer array", "", "declare -ai a\na=(PATH=0)\n", false, false },
        { "integer array +=", "", "declare -ai a\na+=([1]=PATH=0)\n", false, false },
        { "${x@P}", "", "x='$((PATH=0))'\n: \"${x@P}\"\n", false, false },
        // round 3
        { "title DEBUG trap, offset", "", "trap 'echo -ne \"\\033]0;${BASH_COMMAND:PATH=0}\\007\"' DEBUG\n", false, false },
        { "title DEBUG trap, subscript", "", "trap 'echo -ne \"\\033]0;${HOSTNAME[PATH=0]}\\007\"' DEBUG\n", false, false },
        { "after ., ~name as integer", "x=PATH=0\n. ~/.x\n", "n=~x/1\n", false, true },
        { "here-document of a built-in, $(( ))", "", ": <<EOF\n$((PATH=0))\nEOF\n", false, false },
        { "here-document of a built-in, offset", "", ": <<EOF\n${HOME:PATH=0}\nEOF\n", false, true },
        { "subscript of an element in ( )", "", "a=([PATH=0]=1)\n", false, true },
        { "declare, subscript of an element in ( )", "", "declare -a a=([PATH=0]=1)\n", false, false },
        { "${!1} in a body", "f() { : \"${!1}\"; }\n", "f 'a[PATH=0]'\n", false, true },
        { "offset among the elements", "", "x=abc; a=(${x:PATH=0})\n", false, true },
        { "[[ -v ]] in a body, subscript from $1", "f() { [[ -v a[$1] ]]; }\n", "f PATH=0\n", false, false },
        { "[[ -eq ]] in a body, operand from $1", "f() { [[ $1 -eq 0 ]]; }\n", "f PATH=0\n", false, false },
        { "declare of an element", "", "declare 'a[PATH=0]=1'\n", false, false },
        { "printf -v of an element", "", "printf -v 'a[PATH=0]' x\n", false, true },
        { "read of an element", "", "read 'a[PATH=0]' <<< x\n", false, true },
        // a name only $'...' quotes is read as bash decodes it
        { "printf -v of PATH in $'...'", "", "printf -v $'\\x50ATH' x\n", false, true },
        { "read of PATH in $'...'", "", "read $'PATH' <<< x\n", false, true },
        { "printf -v of an element in $'...'", "", "printf -v $'a[\\x50ATH=0]' x\n", false, true },
        { "test -v of PATH in $'...'", "", "test -v $'\\x50ATH'\n", true, true },
        // what a $'...' gives is not decoded again: bash reads "a$'" and "x5b..."
        { "a word whose $'...' gives $'", "", ": $'a$\\''\\x5bPATH=0]=''\n", true, true },
        { "${x@P} of what read gave", "", "read -r x <<< '$((PATH=0))'\n: \"${x@P}\"\n", false, false },
        { "[[ element -eq ]]", "", "[[ a[PATH=0] -eq 0 ]]\n", false, true },
        { "${a[@]:offset}", "", "a=(1 2); : ${a[@]:PATH=0}\n", false, true },
        { "offset in the word of case", "", "x=abc; case ${x:PATH=0} in *) ;; esac\n", false, true },
        { "offset in a here-string", "", "x=abc; : <<< ${x:PATH=0}\n", false, true },
        // a plain name as the subscript of an indexed array is arithmetic
        { "plain-name subscript assigned", "x=PATH=0\n", "a[x]=1\n", false, false },
        { "plain-name subscript in an expansion", "x=PATH=0\n", ": \"${a[x]}\"\n", false, false },
        { "plain-name subscript of an element in ( )", "x=PATH=0\n", "a=([x]=1)\n", false, false },
        { "plain-name subscript, named in turn", "a=(1); y=PATH=0; x=y\n", "unset 'a[x]'\n", false, false },
        // a trap reset to bash's own action: the signal ends the shell
        { "USR1 trap reset by -, kill, then the entry", "trap 'PATH=/usr/bin' USR1\ntrap - USR1\nkill -USR1 $$\n", "", false, false },
        { "USR1 trap reset without an action, kill, then the entry", "trap 'PATH=/usr/bin' USR1\ntrap USR1\nkill -USR1 $$\n", "", false, false },
        // a trap in a function's body that the file does not call, or that
        // the body resets, leaves the signal's own action where the kill runs
        { "USR1 trap in a function not called, kill, then the entry", "f() { trap 'PATH=/usr/bin' USR1; }\nkill -USR1 $$\n", "", false, false },
        { "USR1 trap reset in its function, kill, then the entry", "f() { trap ':' USR1; trap - USR1; }\nkill -USR1 $$\n", "", false, false },
        // a line continued inside the arithmetic
        { "offset over a continued line", "", "x=abc; : ${x:PA\\\nTH=0}\n", false, true },
        { "subscript in expansion over a continued line", "", ": ${a[PA\\\nTH=0]}\n", false, true },
        { "here-document of a built-in, $(( )) over a continued line", "", ": <<EOF\n$((PA\\\nTH=0))\nEOF\n", false, false },
        { "command mapfile -C", "", "command mapfile -t -C 'PATH=/usr/bin; :' -c 1 a <<< x\n", false, true },
        // PATH spelt in $'...' (a hex escape) or given through a variable
        { "test -v, $'\\x50ATH'", "", "a=(1); test -v $'a[\\x50ATH=0]'\n", false, true },
        { "[[ -eq ]], $'\\x50ATH'", "", "[[ 1 -eq $'\\x50ATH=0' ]]\n", false, false },
        { "${!x}, $'\\x50ATH'", "", "x=$'a[\\x50ATH=0]'\n: \"${!x}\"\n", false, false },
        { "${x@P}, $'\\x50ATH'", "", "x=$'$((\\x50ATH=0))'\n: \"${x@P}\"\n", false, false },
        { "subscript in expansion, $'\\x50ATH'", "", ": \"${a[$'\\x50ATH=0']}\"\n", false, true },
        { "[[ -v ]] of a name in a variable", "", "v=\"a[PATH=0]\"\n[[ -v $v ]]\n", false, true },
        { "test -v of a name in a variable", "", "v='a[PATH=0]'\ntest -v \"$v\"\n", false, true },
        // the shell's own kill by another way than its name
        { "USR1 trap, builtin kill $$", "", "trap 'PATH=/usr/bin' USR1\nbuiltin kill -s USR1 $$\n", false, false },
        { "USR1 trap, command kill $$", "", "trap 'PATH=/usr/bin' USR1\ncommand kill -USR1 $$\n", false, false },
        { "USR1 trap, env kill $$", "", "trap 'PATH=/usr/bin' USR1\nenv kill -USR1 $$\n", false, false },
        { "USR1 trap, kill through an alias", "", "trap 'PATH=/usr/bin' USR1\nalias k='kill -USR1'\nk $$\n", false, false },
        { "USR1 trap, kill $$ in $( )", "", "trap 'PATH=/usr/bin' USR1\nx=$(kill -USR1 $$)\n", false, false },
        { "USR1 trap, kill of $$ by xargs", "", "trap 'PATH=/usr/bin' USR1\necho $$ | xargs kill -USR1\n", false, false },
        { "USR1 trap, sh -c kill $PPID", "", "trap 'PATH=/usr/bin' USR1\nsh -c 'kill -USR1 $PPID'\n", false, false },
        // An arithmetic syntax error outside $(( )) (a subscript, a value
        // given to an integer name) makes bash stop reading the file there:
        // an entry after it is never read.
        { "bad subscript assigned, then the entry", "a[x y]=1\n", "", false, false },
        { "bad subscript in expansion, then the entry", ": \"${a[1+]}\"\n", "", false, false },
        { "[[ -v ]] of a bad subscript, then the entry", "[[ -v a[1+] ]]\n", "", false, false },
        { "unset of a bad subscript, then the entry", "a=(1); unset 'a[1+]'\n", "", false, false },
        { "bad subscript of an element in ( ), then the entry", "a=([1+]=x)\n", "", false, false },
        { "test -v of a bad subscript, then the entry", "test -v 'a[1+]'\n", "", false, false },
        { "${!x} of a bad subscript, then the entry", "x='a[1+]'; : \"${!x}\"\n", "", false, false },
        { "declare -i n=1+, then the entry", "declare -i n=1+\n", "", false, false },
        { "integer given a decimal, then the entry", "declare -i n; n=1.5\n", "", false, false },
        { "integer given a bad value by for, then the entry", "declare -i n; for n in 1+; do :; done\n", "", false, false },
        { "subscript of a number not in its base, then the entry", "a[08]=1\n", "", false, false },
        { "subscript that assigns to a number, then the entry", "a[1=2]=1\n", "", false, false },
        { "subscript with a ( not closed, then the entry", ": \"${a[(1]}\"\n", "", false, false },
        // Arithmetic bash refuses that the readers take as valid: a division
        // (or its rest) by 0, also by a name that is unset, a negative
        // exponent, "-" alone, and text that two "$(( ))" make together.
        { "subscript dividing by 0, then the entry", "a[1/0]=1\n", "", false, false },
        { "expansion's subscript dividing by 0, then the entry", ": \"${a[1/0]}\"\n", "", false, false },
        { "unset of a subscript dividing by 0, then the entry", "a=(1); unset 'a[1/0]'\n", "", false, false },
        { "[[ -v ]] of a subscript dividing by 0, then the entry", "[[ -v a[1/0] ]]\n", "", false, false },
        { "subscript dividing by an unset name, then the entry", "a[1/z]=1\n", "", false, false },
        { "subscript taking the rest by an unset name, then the entry", ": \"${a[i%j]}\"\n", "", false, false },
        { "subscript with a negative exponent, then the entry", "a[2**-1]=1\n", "", false, false },
        { "subscript of two $(( )) dividing by 0, then the entry", "a[$((1))/$((0))]=1\n", "", false, false },
        { "declare -i n=1/0, then the entry", "declare -i n=1/0\n", "", false, false },
        { "declare -i n=2**-1, then the entry", "declare -i n=2**-1\n", "", false, false },
        { "integer given 1/0, then the entry", "declare -i n; n=1/0\n", "", false, false },
        { "integer given 1%0, then the entry", "declare -i n; n=1%0\n", "", false, false },
        { "integer added 1/0, then the entry", "declare -i n; n+=1/0\n", "", false, false },
        { "integer given 1/0 by for, then the entry", "declare -i n; for n in 1/0; do :; done\n", "", false, false },
        { "integer given -, then the entry", "declare -i n; n=-\n", "", false, false },
        { "integer given $(( ))/$(( )), then the entry", "declare -i n; n=$((1))/$((0))\n", "", false, false },
        { "integer given $(( )).$(( )), then the entry", "declare -i n; n=$((1)).$((5))\n", "", false, false },
        { "integer array given 1/0, then the entry", "declare -i n; n=(1/0)\n", "", false, false },
        { "{a[1/0]}> before a command, then the entry", "{a[1/0]}>/dev/null :\n", "", false, false },
        { "element added to by a subscript dividing by 0, then the entry", "a=(1); a[1/0]+=x\n", "", false, false },
        { "integer given \\-, then the entry", "declare -i n; n=\\-\n", "", false, false },
        // A name (or its expansion) in a subscript or an integer's value
        // is read as arithmetic in turn: its value "1+" stops bash too.
        { "subscript naming a bad value, then the entry", "x=1+; a[x]=1\n", "", false, false },
        { "expansion's subscript naming a bad value, then the entry", "x=1+; : \"${a[x]}\"\n", "", false, false },
        { "subscript expanding a bad value, then the entry", "x=1+; a[$x]=1\n", "", false, false },
        { "expansion's subscript expanding a bad value, then the entry", "x=1+; : \"${a[$x]}\"\n", "", false, false },
        { "[[ -v ]] of a subscript expanding a bad value, then the entry", "x=1+; [[ -v a[$x] ]]\n", "", false, false },
        { "test -v of a subscript expanding a bad value, then the entry", "x=1+; test -v \"a[$x]\"\n", "", false, false },
        { "integer given a name of a bad value, then the entry", "x=1+; declare -i n; n=x\n", "", false, false },
        { "declare -i given a name of a bad value, then the entry", "x=1+; declare -i n=x\n", "", false, false },
        { "subscript naming a name given a bad value later, then the entry", "x=y; y=1+; a[x]=1\n", "", false, false },
        { "names of valid values in subscripts and integer values around the entry", namedValues, namedValues, true, true },
        // an integer's bad value in a quoted word, from printf -v, getopts
        // or a default
        { "declare -i 'n=1+', then the entry", "declare -i 'n=1+'\n", "", false, false },
        { "declare -i \"n\"=1+, then the entry", "declare -i \"n\"=1+\n", "", false, false },
        { "integer exported as 'n=1+', then the entry", "declare -i n; export 'n=1+'\n", "", false, false },
        { "integer given 1+ by printf -v, then the entry", "declare -i n; printf -v n 1+\n", "", false, false },
        { "integer given 1+ by ${n=}, then the entry", "declare -i n; : ${n=1+}\n", "", false, false },
        { "integer given 1+ by ${n:=}, then the entry", "declare -i n; : ${n:=1+}\n", "", false, false },
        { "local -i 'n=1+' in a called function, then the entry", "f() { local -i 'n=1+'; }; f\n", "", false, false },
        { "integer given ? by getopts, then the entry", "declare -i n; getopts a n\n", "", false, false },
        { "valid integer values in quoted words and defaults around the entry", quotedIntegers, quotedIntegers, true, true },
        // an integer's bad value read from a here-string, or a user's home
        // folder that a tilde gives
        // (a declaration of arrays of plain names alone is harmless)
        { "declare -A and -a of plain names, then the entry", "declare -A c; declare -a l; typeset -gA m\n", "", true, true },
        { "integer given 1+ by read, then the entry", "declare -i n; read n <<< 1+\n", "", false, false },
        { "integer given 1+ by read -r from a quoted here-string, then the entry", "declare -i n; read -r n <<< \"1+\"\n", "", false, false },
        // (the integer stays where the line that would end it may not run or
        // only makes a name of the body's own; the here-string is read where
        // it is the last input; an assignment is one where no command may
        // follow it)
        { "integer after unset in a pipeline given 1+, then the entry", "declare -i n; unset n | true; n=1+\n", "", false, false },
        { "integer after unset in ( ) given 1+, then the entry", "declare -i n; ( unset n; true ); n=1+\n", "", false, false },
        { "integer given a number in ( ), then 1+ by ${n=}, then the entry", "declare -i n; ( n=5; : ); : ${n=1+}\n", "", false, false },
        { "integer declared -gi in a called function given 1+, then the entry", "f() { declare -gi m; }; f; m=1+\n", "", false, false },
        { "integer shown by declare -p in a function reading 1+, then the entry", "declare -i n; f() { declare -p n >/dev/null; read n <<< 1+; }; f\n", "", false, false },
        { "integer made local with localvar_inherit reading 1+, then the entry", "declare -i n; shopt -s localvar_inherit; f() { local n; read n <<< 1+; }; f\n", "", false, false },
        { "integer given 1+ by read after another input, then the entry", "declare -i n; read n < /dev/null <<< 1+\n", "", false, false },
        { "integer given 1+ by read with another descriptor's input, then the entry", "declare -i n; read n <<< 1+ 3< /dev/null\n", "", false, false },
        { "integer given 1++ by read with IFS=+, then the entry", "declare -i n; IFS=+ read n <<< 1++\n", "", false, false },
        { "integer given 1+ before an empty expansion, then the entry", "declare -i n; x=; n=1+ $x\n", "", false, false },
        { "integer given 1+ before an empty alias, then the entry", "alias t=\ndeclare -i n; n=1+ t\n", "", false, false },
        { "integer made local where the line may not run, reading 1+, then the entry", "declare -i n; f() { [ -n \"\" ] && local n; read n <<< 1+; }; f\n", "", false, false },
        // (what runs after "if false" or "false &&" still counts: another
        // branch, an "||", a function named false)
        { "integer given 1+ in the else of if false, then the entry", "declare -i n; if false; then :; else n=1+; fi\n", "", false, false },
        { "integer given 1+ in an elif after if false, then the entry", "declare -i n; if false; then :; elif true; then n=1+; fi\n", "", false, false },
        { "integer given 1+ after false && true ||, then the entry", "declare -i n; false && true || n=1+\n", "", false, false },
        { "integer given 1+ after a function named false &&, then the entry", "false() { :; }; declare -i n; false && n=1+\n", "", false, false },
        // (a default is an integer's value where the name may be unset: after
        // unset and declare -i again, a function's call, a block)
        { "integer unset and declared again given 1+ by ${n=}, then the entry", "declare -i n=2; unset n; declare -i n; : ${n=1+}\n", "", false, false },
        { "integer unset by a function given 1+ by ${n=}, then the entry", "declare -i n=2; f() { unset n; declare -gi n; }; f; : ${n=1+}\n", "", false, false },
        { "integer unset in a block given 1+ by ${n:=}, then the entry", "declare -i n=2; if true; then unset n; declare -i n; fi; : ${n:=1+}\n", "", false, false },
        { "integer given ~root, then the entry", "declare -i n; n=~root\n", "", false, false },
        { "declare -i n=~root, then the entry", "declare -i n=~root\n", "", false, false },
        { "integer given ~root by for, then the entry", "declare -i n; for n in ~root; do :; done\n", "", false, false },
        // a bad subscript whose "[" a $'...' spells
        { "test -v of a bad subscript in $'...', then the entry", "test -v $'a\\x5b1+]'\n", "", false, false },
        { "[[ -v ]] of a bad subscript in $'...', then the entry", "[[ -v $'a\\x5b1+]' ]]\n", "", false, false },
        { "${!x} of a bad subscript in $'...', then the entry", "x=$'a\\x5b1+]'; : \"${!x}\"\n", "", false, false },
        { "printf -v of a bad subscript in $'...', then the entry", "printf -v $'a\\x5b1+]' x\n", "", false, false },
        { "read of a bad subscript in $'...', then the entry", "read $'a\\x5b1+]' <<< x\n", "", false, false },
        // A name whose value bash cannot take as arithmetic, named in a subscript or
        // an integer's value, or read or printed into an integer: one of bash's own
        // (PWD, BASH_VERSION) or one the file gave bad text. Bash stops there.
        { "subscript naming PWD, then the entry", "a[PWD]=1\n", "", false, false },
        { "expansion's subscript naming BASH_VERSION, then the entry", ": \"${a[BASH_VERSION]}\"\n", "", false, false },
        { "integer given PWD, then the entry", "declare -i n; n=PWD\n", "", false, false },
        { "declare -i n=PWD, then the entry", "declare -i n=PWD\n", "", false, false },
        { "integer given PWD by read, then the entry", "declare -i n; read n <<< PWD\n", "", false, false },
        { "integer given PWD by printf -v, then the entry", "declare -i n; printf -v n PWD\n", "", false, false },
        { "subscript naming a name given PWD, then the entry", "x=PWD; a[x]=1\n", "", false, false },
        { "integer given by read a name of a bad value, then the entry", "x=1+; declare -i n; read n <<< x\n", "", false, false },
        { "integer given by printf -v a name of a bad value, then the entry", "x=1+; declare -i n; printf -v n x\n", "", false, false },
        // An integer's bad value from read or printf -v in forms the readers pass over
        // (an option other than -r or -s, "--", "command", a function's body, a nameref).
        { "integer given 1+ by read -t, then the entry", "declare -i n; read -t 1 n <<< 1+\n", "", false, false },
        { "integer given 1+ by read --, then the entry", "declare -i n; read -r -- n <<< 1+\n", "", false, false },
        { "integer given 1+ by read in a called function, then the entry", "f() { read n <<< 1+; }; declare -i n; f\n", "", false, false },
        { "integer given 1+ by command printf -v, then the entry", "declare -i n; command printf -v n 1+\n", "", false, false },
        { "integer given 1+ by read -n 2, then the entry", "declare -i n; read -n 2 n <<< 1+\n", "", false, false },
        { "integer given 1+ by read -u 0, then the entry", "declare -i n; read -u 0 n <<< 1+\n", "", false, false },
        { "integer given 1+ in a called function's body, then the entry", "f() { n=1+; }; declare -i n; f\n", "", false, false },
        { "eval of n=1+ into an integer, then the entry", "declare -i n\neval 'n=1+'\n", "", false, false },
        // ordinary code bash reads through: a loop over an indexed array's indices
        // used as subscripts, an integer given a length, a loop counting down from
        // a length
        { "loop over indices reading a[i], then the entry", "a=(x y); for i in \"${!a[@]}\"; do : \"${a[i]}\"; done\n", "", true, true },
        { "loop over indices setting a[i], then the entry", "a=(x y); for i in \"${!a[@]}\"; do a[i]=z; done\n", "", true, true },
        { "loop over indices reading ${a[$i]}, then the entry", "a=(x y); for i in \"${!a[@]}\"; do : \"${a[$i]}\"; done\n", "", true, true },
        { "integer given a length, then the entry", "declare -i k; k=${#PWD}\n", "", true, true },
        { "readarray, then a loop counting down from its length, then the entry", "mapfile -t l < /dev/null; for ((i=${#l[@]}-1; i>=0; i--)); do :; done\n", "", true, true },
        // (what the readers take as valid arithmetic stays harmless)
        { "valid subscripts and integer values around the entry", validArithmetic, validArithmetic, true, true },
        // offsets, subscripts and comparisons as files use them assign nothing
        { "ordinary offsets and subscripts around the entry", ordinary, ordinary, true, true },
        // What read gives from /dev/null (nothing) named in (( )): bash reads on.
        { "read from /dev/null, compared in (( )), then the entry", "read -r v < /dev/null; (( v ))\n", "", true, true },
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.before) + block + QString::fromUtf8(row.after);
        QTest::newRow(row.name) << (inBothFiles(text) << QStringLiteral(".x") << QStringLiteral("declare -i n\n")) << row.setUp << row.repaired;
    }
    QTest::newRow("~/.profile a folder, no ~/.bash_profile")
        << QStringList { ".profile/", QString(), ".bashrc", block } << false << false;
    QTest::newRow("~/.bash_login a folder")
        << QStringList { ".bash_login/", QString(), ".profile", block, ".bashrc", block } << false << false;
    // no block yet: the set-up places it
    struct Fresh { const char* name; const char* text; bool repaired; };
    const Fresh fresh[] = {
        { "fresh set -hk", "set -hk\n", true },
        { "fresh set -o emacs -o keyword", "set -o emacs -o keyword\n", true },
        { "fresh shopt -os keyword", "shopt -os keyword\n", true },
        { "fresh builtin set -k", "builtin set -k\n", false },
        { "fresh command set -k", "command set -k\n", false },
        { "fresh set -k in a function", "f() { set -k; }\nf\n", true },
        { "fresh declare -u", "declare -u PATH\n", false },
        { "fresh declare -x -u", "declare -x -u PATH\n", false },
        { "fresh {PATH[0]}>", ": {PATH[0]}>/dev/null\n", true },
        { "fresh RETURN trap then .", "trap 'PATH=/usr/bin' RETURN\n. ~/.x\n", true },
        { "fresh RETURN trap, set -T, f", "trap 'PATH=/usr/bin' RETURN\nset -T\nf() { :; }\nf\n", true },
        { "fresh offset", "x=abc; : ${x:PATH=0}\n", true },
        { "fresh subscript assigned", "a[PATH=0]=1\n", true },
        { "fresh unset a[...]", "a=(1)\nunset 'a[PATH=0]'\n", true },
        { "fresh mapfile -C", "mapfile -t -C 'PATH=/usr/bin; :' -c 1 a <<< x\n", true },
        { "fresh {PATH}> on a definition, then a call", "f() { :; } {PATH}>/dev/null\nf\n", true },
        { "fresh [[ name -eq ]]", "x=PATH=0\n[[ x -eq 0 ]]\n", false },
        { "fresh USR1 trap, /bin/kill $$", "trap 'PATH=/usr/bin' USR1\n/bin/kill -USR1 $$\n", false },
        { "fresh plain-name subscript", "x=PATH=0\na[x]=1\n", false },
        { "fresh nested subscript", "a[a[PATH=0]]=1\n", true },
        { "fresh USR1 trap, builtin kill $$", "trap 'PATH=/usr/bin' USR1\nbuiltin kill -s USR1 $$\n", false },
        { "fresh USR1 trap, command kill $$", "trap 'PATH=/usr/bin' USR1\ncommand kill -USR1 $$\n", false },
        { "fresh bad subscript assigned", "a[x y]=1\n", true },
        { "fresh integer given a bad value by for", "declare -i n; for n in 1+; do :; done\n", true },
        { "fresh bad subscript in a case item", "case x in x) a[x y]=1 ;; esac\n", true },
        { "fresh bad subscript in a called function", "f() { : \"${a[1+]}\"; }\nf\n", true },
        { "fresh subscript dividing by 0", "a[1/0]=1\n", true },
        { "fresh subscript dividing by an unset name", "a[1/z]=1\n", true },
        { "fresh declare -i n=1/0", "declare -i n=1/0\n", true },
        { "fresh integer given -", "declare -i n; n=-\n", true },
        { "fresh integer given $(( ))/$(( ))", "declare -i n; n=$((1))/$((0))\n", true },
        { "fresh test -v of a bad subscript in $'...'", "test -v $'a\\x5b1+]'\n", true },
        { "fresh ${!x} of a bad subscript in $'...'", "x=$'a\\x5b1+]'; : \"${!x}\"\n", true },
        { "fresh printf -v of a bad subscript in $'...'", "printf -v $'a\\x5b1+]' x\n", true },
        { "fresh subscript naming a bad value", "x=1+; a[x]=1\n", true },
        // (After the block, an expansion in a subscript may still name PATH:
        // no block is written there.)
        { "fresh subscript expanding a bad value", "x=1+; a[$x]=1\n", false },
        { "fresh [[ -v ]] of a subscript expanding a bad value", "x=1+; [[ -v a[$x] ]]\n", false },
        { "fresh integer given a name of a bad value", "x=1+; declare -i n; n=x\n", true },
        { "fresh declare -i 'n=1+'", "declare -i 'n=1+'\n", true },
        { "fresh integer exported as 'n=1+'", "declare -i n; export 'n=1+'\n", true },
        { "fresh integer given 1+ by printf -v", "declare -i n; printf -v n 1+\n", true },
        { "fresh integer given 1+ by ${n=}", "declare -i n; : ${n=1+}\n", true },
        { "fresh integer given 1+ by read", "declare -i n; read n <<< 1+\n", true },
        { "fresh integer given one character of 1+ by read -n 1", "declare -i n; read -n 1 n <<< 1+\n", true },
        { "fresh integer given 2 by read after a first name", "declare -i n; read a n <<< '1+ 2'\n", true },
        // (Where bash stops at such a line, a block after it is never read.)
        { "fresh subscript naming HOME", "a[HOME]=1\n", true },
        { "fresh integer given PWD by read", "declare -i n; read n <<< PWD\n", true },
        { "fresh integer given PWD by printf -v", "declare -i n; printf -v n PWD\n", true },
        { "fresh integer given PATH by printf -v", "declare -i n; printf -v n PATH\n", true },
        { "fresh integer given by read a name of a bad value", "x=1+; declare -i n; read n <<< x\n", true },
        { "fresh integer given by printf -v a name of a bad value", "x=1+; declare -i n; printf -v n x\n", true },
        { "fresh integer given 1+ by read -t", "declare -i n; read -t 1 n <<< 1+\n", true },
        { "fresh integer given 1+ by read -a", "declare -ai n; read -a n <<< 1+\n", true },
        { "fresh integer given 1+ by mapfile", "declare -ai n; mapfile -t n <<< 1+\n", true },
        { "fresh integer given 1+ by builtin read", "declare -i n; builtin read n <<< 1+\n", true },
        { "fresh integer given 1+ through a nameref", "declare -i n; declare -n r=n; r=1+\n", true },
        { "fresh eval of read 1+ into an integer", "declare -i n\neval 'read n <<< 1+'\n", true },
        { "fresh eval of n=1+ into an integer", "declare -i n\neval 'n=1+'\n", true },
        { "fresh eval of a[1+]=1", "eval 'a[1+]=1'\n", true },
        { "fresh integer given 1+ by printf -v after --", "declare -i n; printf -v n -- 1+\n", true },
        { "fresh integer given 1+1+ by printf -v with an argument", "declare -i n; printf -v n 1+ x\n", true },
        // A line the readers take as stopping bash where bash goes on (the name is
        // not integer there, the value read is not the word, or the line does not
        // run or assign there): a block before it is taken back by a later line.
        { "fresh local n=1+ outside a function, then PATH reset", "declare -i n\nlocal n=1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh read of 1+ after declare -i in a called function, then PATH reset", "f() { declare -i n; }; f\nread n <<< 1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh read of 1+ after unset, then PATH reset", "declare -i n; unset n\nread n <<< 1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh printf -v 1+ after declare +i, then PATH reset", "declare -i n; declare +i n\nprintf -v n 1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh n=1+ after unset, then PATH reset", "declare -i n; unset n\nn=1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh n=1+ after declare -i in a called function, then PATH reset", "f() { declare -i n; }; f\nn=1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh local n read 1+ in a function, then PATH reset", "declare -i n; f() { local n; read n <<< 1+; }; f\nPATH=/usr/bin:/bin\n", true },
        { "fresh read of 1+ then from /dev/null, then PATH reset", "declare -i n\nread n <<< 1+ < /dev/null\nPATH=/usr/bin:/bin\n", true },
        { "fresh read of a second here-string, then PATH reset", "declare -i n\nread n <<< 1+ <<< 2\nPATH=/usr/bin:/bin\n", true },
        { "fresh n=1+ before a command, then PATH reset", "declare -i n\nn=1+ true\nPATH=/usr/bin:/bin\n", true },
        { "fresh read of 1+ after declare -i in if false, then PATH reset", "if false; then declare -i n; fi\nread n <<< 1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh n=1+ after declare -i in if false, then PATH reset", "if false; then declare -i n; fi\nn=1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh ${n=1+} of a set integer, then PATH reset", "declare -i n=2\n: ${n=1+}\nPATH=/usr/bin:/bin\n", true },
        { "fresh ${n:=1+} of a set integer, then PATH reset", "declare -i n=2\n: ${n:=1+}\nPATH=/usr/bin:/bin\n", true },
        { "fresh read of 1+ with IFS=+, then PATH reset", "declare -i n\nIFS=+ read n <<< 1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh printf -v 1+ after declare -i in ( ), then PATH reset", "( declare -i n )\nprintf -v n 1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh n=1+ after false &&, then PATH reset", "declare -i n\nfalse && n=1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh a[1+]=1 in if false, then PATH reset", "if false; then a[1+]=1; fi\nPATH=/usr/bin:/bin\n", true },
        // (Both kinds together: the last input, as -n, -N or -d cut it, then
        // IFS=; a prefix, a body's own name, ( ) and if false around them.)
        { "fresh read of 1+ by builtin read with IFS=+, then PATH reset", "declare -i n\nIFS=+ builtin read n <<< 1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh read -t of a second here-string, then PATH reset", "declare -i n\nread -t 1 n <<< 1+ <<< 2\nPATH=/usr/bin:/bin\n", true },
        { "fresh integer given 1+ by read -t from a second here-string", "declare -i n; read -t 1 n <<< 2 <<< 1+\n", true },
        { "fresh read -d x of 1+x with IFS=+, then PATH reset", "declare -i n\nIFS=+ read -d x n <<< 1+x\nPATH=/usr/bin:/bin\n", true },
        { "fresh integer given 1+ by read -N 2 with IFS=+", "declare -i n; IFS=+ read -N 2 n <<< 1+\n", true },
        { "fresh builtin read of 1+ into a body's local, then PATH reset", "declare -i n; f() { local n; builtin read n <<< 1+; }; f\nPATH=/usr/bin:/bin\n", true },
        { "fresh mapfile of 1+ after unset, then PATH reset", "declare -i n; unset n\nmapfile -t n <<< 1+\nPATH=/usr/bin:/bin\n", true },
        { "fresh eval of read 1+ in if false, then PATH reset", "declare -i n\nif false; then\neval 'read n <<< 1+'\nfi\nPATH=/usr/bin:/bin\n", true },
        { "fresh read of PWD after unset PWD, then PATH reset", "unset PWD\ndeclare -i n\nread n <<< PWD\nPATH=/usr/bin:/bin\n", true },
        { "fresh read of 1+ in ( ), then PATH reset", "declare -i n\n( read n <<< 1+ )\nPATH=/usr/bin:/bin\n", true },
        { "fresh printf -v of PWD in ( ), then PATH reset", "declare -i n\n( printf -v n PWD )\nPATH=/usr/bin:/bin\n", true },
        { "fresh integer given ~root", "declare -i n; n=~root\n", true },
        { "fresh read from /dev/null, compared in (( )), then PATH reset", "read -r v < /dev/null; (( v ))\nPATH=/usr/bin:/bin\n", true },
        // (What getopts gives may name a variable that assigns PATH: after
        // the block it reads as taking the entry back, and none is written.)
        { "fresh integer given ? by getopts", "declare -i n; getopts a n\n", false },
    };
    for (const Fresh& row : fresh)
        QTest::newRow(row.name) << (inBothFiles(QString::fromUtf8(row.text) + QStringLiteral("export EDITOR=vi\n")) << QStringLiteral(".x") << QStringLiteral("declare -i n\n")) << false << row.repaired;
    // pkill and killall (by name or by path) send their signal to each
    // process a pattern names, the shell that runs them among them: with a
    // signal the file traps, the trap's text runs there. Bash runs
    // stand-ins from ~/bin here, which signal the shell that ran them and
    // no other process ("PATH=$HOME/bin" leaves none else to find).
    // They take their options as getopt_long does (pkill) and killall's
    // getopt_long_only: an abbreviated --signal, "-sSIG" and "-signal SIG".
    const QString standIn = QStringLiteral("#!/bin/sh\ns=TERM\nwhile [ $# -gt 0 ]; do\n  case $1 in\n    --) break ;;\n"
                                           "    -s|--s|--si|--sig|--sign|--signa|--signal|-si|-sig|-sign|-signa|-signal) s=$2; shift ;;\n"
                                           "    --s=*|--si=*|--sig=*|--sign=*|--signa=*|--signal=*) s=${1#*=} ;;\n"
                                           "    -s?*) s=${1#-s} ;;\n    -[A-Z0-9]*) s=${1#-} ;;\n  esac\n  shift\ndone\n"
                                           "s=${s#SIG}\nkill -s \"$s\" \"$PPID\"\n");
    const char* const usr1Trap = "trap 'PATH=/usr/bin:/bin' USR1\n";
    struct Signalled { const char* name; const char* before; const char* trap; const char* after; bool setUp; };
    const Signalled signalled[] = {
        { "USR1 trap, pkill -USR1", "PATH=\"$HOME/bin\"\n", usr1Trap, "pkill -USR1 -x bash\n", false },
        { "USR1 trap, killall -s USR1", "PATH=\"$HOME/bin\"\n", usr1Trap, "killall -s USR1 bash\n", false },
        { "USR1 trap, ~/bin/pkill --signal SIGUSR1", "", usr1Trap, "~/bin/pkill --signal SIGUSR1 bash\n", false },
        { "USR1 trap, ~/bin/killall -USR1", "", usr1Trap, "~/bin/killall -USR1 bash\n", false },
        { "USR1 trap, pkill -WINCH", "PATH=\"$HOME/bin\"\n", usr1Trap, "pkill -WINCH -x bash\n", true },
        { "USR1 trap, pkill -10", "PATH=\"$HOME/bin\"\n", usr1Trap, "pkill -10 -x bash\n", false },
        { "USR1 trap, killall -s 10", "PATH=\"$HOME/bin\"\n", usr1Trap, "killall -s 10 bash\n", false },
        { "trap 10, pkill -USR1", "PATH=\"$HOME/bin\"\n", "trap 'PATH=/usr/bin:/bin' 10\n", "pkill -USR1 -x bash\n", false },
        { "USR1 trap, pkill '-USR1'", "PATH=\"$HOME/bin\"\n", usr1Trap, "pkill '-USR1' -x bash\n", false },
        { "USR1 trap, pkill with the signal in a variable", "PATH=\"$HOME/bin\"\n", usr1Trap, "s=-USR1\npkill $s -x bash\n", false },
        { "USR1 trap, command pkill -USR1", "PATH=\"$HOME/bin\"\n", usr1Trap, "command pkill -USR1 -x bash\n", false },
        { "USR1 trap, env pkill -USR1", "PATH=\"$HOME/bin\"\n", usr1Trap, "/usr/bin/env pkill -USR1 -x bash\n", false },
        { "USR1 trap, nice pkill -USR1", "PATH=\"$HOME/bin\"\n", usr1Trap, "/usr/bin/nice pkill -USR1 -x bash\n", false },
        { "USR1 trap, pkill --sig=USR1", "PATH=\"$HOME/bin\"\n", usr1Trap, "pkill --sig=USR1 -x bash\n", false },
        { "USR1 trap, pkill --sig USR1", "PATH=\"$HOME/bin\"\n", usr1Trap, "pkill --sig USR1 -x bash\n", false },
        { "USR1 trap, killall -sUSR1", "PATH=\"$HOME/bin\"\n", usr1Trap, "killall -sUSR1 bash\n", false },
        { "USR1 trap, killall -signal USR1", "PATH=\"$HOME/bin\"\n", usr1Trap, "killall -signal USR1 bash\n", false },
        { "USR1 trap, pkill -USR1 through an alias", "PATH=\"$HOME/bin\"\n", usr1Trap, "alias pk='pkill -USR1'\npk -x bash\n", false },
        { "USR1 trap, an alias for pkill", "PATH=\"$HOME/bin\"\n", usr1Trap, "alias p=pkill\np -USR1 -x bash\n", false },
        { "USR1 trap, killall in an alias", "PATH=\"$HOME/bin\"\n", usr1Trap, "alias ka='killall -USR1 bash'\nka\n", false },
        { "USR1 trap, pkill in a function given the signal", "PATH=\"$HOME/bin\"\n", usr1Trap, "f() { pkill \"$@\"; }\nf -USR1 -x bash\n", false },
        // a signal no trap takes ends the shell (TERM a login shell only)
        { "pkill -x bash, TERM", "PATH=\"$HOME/bin\"\n", "", "pkill -x bash\n", false },
        { "pkill -HUP -x bash", "PATH=\"$HOME/bin\"\n", "", "pkill -HUP -x bash\n", false },
        { "killall -KILL bash", "PATH=\"$HOME/bin\"\n", "", "killall -KILL bash\n", false },
    };
    // (With no block yet, the set-up places one only where no such
    // signal is sent.)
    for (const Signalled& row : signalled) {
        for (const bool withBlock : { true, false }) {
            QStringList files = inBothFiles(QString::fromUtf8(row.before) + (withBlock ? block : QString())
                + QString::fromUtf8(row.trap) + QString::fromUtf8(row.after));
            QTest::newRow(qPrintable(QString::fromUtf8(row.name) + (withBlock ? QString() : QStringLiteral(", no block yet"))))
                << (files << QStringLiteral("bin/pkill*") << standIn << QStringLiteral("bin/killall*") << standIn)
                << (row.setUp && withBlock) << row.setUp;
        }
    }
    // Where the trap may be reset to bash's own action (or never set: in a
    // function's body the file does not call), the signal ends the shell,
    // and an entry after it is never reached.
    for (const char* const between : { "trap - USR1\n", "f() { trap - USR1; }\nf\n" }) {
        QTest::newRow(qPrintable(QStringLiteral("USR1 trap, then ") + QString::fromUtf8(between).replace(QLatin1Char('\n'), QLatin1String("; "))
                          + QStringLiteral("pkill -USR1, then the entry")))
            << (inBothFiles(QStringLiteral("PATH=\"$HOME/bin\"\n") + QString::fromUtf8(usr1Trap) + QString::fromUtf8(between)
                    + QStringLiteral("pkill -USR1 -x bash\n") + block)
                   << QStringLiteral("bin/pkill*") << standIn)
            << false << false;
    }
    QTest::newRow("USR1 trap in a function not called, pkill -USR1, then the entry")
        << (inBothFiles(QStringLiteral("PATH=\"$HOME/bin\"\nf() { trap ':' USR1; }\npkill -USR1 -x bash\n") + block)
               << QStringLiteral("bin/pkill*") << standIn)
        << false << false;
}

// A long word (a key, a colour table, a run of letters) is read in time
// that grows about with its length: a reader that takes it character by
// character, or cuts it with a pattern that begins with "*", takes minutes
// on 20,000 letters, past the fixture's limit.
void CvCliInstallTest::pathCheckReadsLongWordsQuickly_data()
{
    addPathCheckColumns();
    const QString letters(20000, QLatin1Char('a'));
    const QString lines[] = {
        QStringLiteral("X=") + letters,
        QStringLiteral("X=\"") + letters + QStringLiteral("\""),
        QStringLiteral("X=${Y:-") + letters + QStringLiteral("}"),
        QStringLiteral("X=$((") + letters + QStringLiteral("))"),
        QStringLiteral("PATH=\"$PATH:/opt/") + letters + QStringLiteral("\""),
    };
    for (const QString& line : lines) {
        const QString name = QString(line).replace(letters, QStringLiteral("<20,000 letters>"));
        QTest::newRow(qPrintable(name)) << inBothFiles(line + QLatin1Char('\n') + pathBlock) << true << true;
        QTest::newRow(qPrintable(name + QStringLiteral(", no block yet"))) << inBothFiles(line + QLatin1Char('\n'))
                                                                          << false << true;
    }
    // A name of 100,000 letters before its "=".
    const QString name = QString(100000, QLatin1Char('a')) + QStringLiteral("=1\n");
    QTest::newRow("<100,000 letters>=1") << inBothFiles(name + pathBlock) << true << true;
    QTest::newRow("<100,000 letters>=1, no block yet") << inBothFiles(name) << false << true;
}

void CvCliInstallTest::pathCheckReadsLongWordsQuickly()
{
    QElapsedTimer timer;
    timer.start();
    checkPathAgainstBash();
    // Bash, the app's reader and two runs of the step, each in a moment.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed()) + QStringLiteral(" ms")));
}

// A start-up file grown over years, its usual lines many times over: the
// app's check (in its one event loop) and the step read it in time that
// grows with its length, not with its square (where each alias or name
// that a line gives again is kept once more, and each later word is looked
// up in all of them). The limits are of processor time (this process's
// and its children's), so that other tests beside it do not count.
void CvCliInstallTest::pathCheckReadsLargeFilesQuickly_data()
{
    QTest::addColumn<int>("kilobytes");
    QTest::addColumn<QString>("block"); // "first", "last" or "none"
    QTest::addColumn<bool>("withStep"); // the step too, or the app's check alone
    QTest::addColumn<int>("seconds"); // the limit of the step, or of the check alone
    QTest::addColumn<QString>("lines"); // the text in place of ordinary lines
    // About 4-6 s under a sanitizer for a megabyte in each of two files
    // (6-11 s when each word met several pattern matches, 32-33 s when each
    // name was kept once per line).
    for (const char* block : { "first", "last" })
        QTest::newRow(qPrintable(QStringLiteral("1 MB, block %1, the app's check").arg(QLatin1String(block))))
            << 1024 << QString::fromLatin1(block) << false << 20 << QString();
    // The step: about 6 s for both files, and 12-18 s where it adds the
    // block and reads each file again with it (14 s and 38 s when each
    // alias was kept once per line); the row with the block is a bound
    // against a hang only.
    QTest::newRow("40 KB, block last, the check and the step")
        << 40 << QStringLiteral("last") << true << 30 << QString();
    QTest::newRow("40 KB, no block yet, the check and the step")
        << 40 << QStringLiteral("none") << true << 30 << QString();
    // Lines of 80 KB of $'...' pieces: about 0.6 s (100 s when each piece
    // made the reader read the line again from its start).
    const auto pieces
        = [](int count) { return QStringLiteral("x=%1\ntest -v %1\n").arg(QStringLiteral("$'a'").repeated(count)); };
    QTest::newRow("lines of 20,000 $'...' pieces, block last, the app's check")
        << 0 << QStringLiteral("last") << false << 10 << pieces(20000);
    // The step on lines of 14 KB: about 15 s in a UTF-8 locale (33 s when
    // each piece made its reader read the word again from its start; its
    // lexer still takes time that grows with the square of a line's pieces).
    // Beside other tests it took up to 25 s: held to 45 s, against a hang.
    QTest::newRow("lines of 3,500 $'...' pieces, block last, the check and the step")
        << 0 << QStringLiteral("last") << true << 45 << pieces(3500);
}

void CvCliInstallTest::pathCheckReadsLargeFilesQuickly()
{
    QFETCH(int, kilobytes);
    QFETCH(QString, block);
    QFETCH(bool, withStep);
    QFETCH(int, seconds);
    QFETCH(QString, lines);
    const QString part = QStringLiteral("# Tools of the day\n"
                                        "export GOPATH=\"$HOME/go\"\n"
                                        "export CARGO_HOME=\"$HOME/.cargo\"\n"
                                        "export NPM_CONFIG_PREFIX=\"$HOME/.npm-global\"\n"
                                        "alias ll='ls -l'\n"
                                        "alias la='ls -A'\n"
                                        "alias gs='git status'\n"
                                        "alias gd='git diff'\n"
                                        "alias gl='git log --oneline'\n"
                                        "alias gp='git push'\n"
                                        "alias grep='grep --color=auto'\n"
                                        "alias df='df -h'\n"
                                        "[ -d \"$HOME/bin\" ] && PATH=\"$HOME/bin:$PATH\"\n"
                                        "if [ -f \"$HOME/.dircolors\" ]; then\n"
                                        "    export LS_COLORS=\"di=1;34:ln=36\"\n"
                                        "fi\n"
                                        "mkcd() {\n"
                                        "    mkdir -p \"$1\" && cd \"$1\" || return\n"
                                        "}\n"
                                        "HISTSIZE=1000 # lines kept\n");
    QString text = lines;
    while (text.size() < kilobytes * 1024)
        text += part;
    if (block == QLatin1String("first"))
        text.prepend(pathBlock);
    else if (block == QLatin1String("last"))
        text += pathBlock;
    const bool setUp = block != QLatin1String("none");

    InstallFixture f;
    f.kit.setEnvironmentValue(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    f.kit.makeFile(f.homeFile(QStringLiteral(".profile")), text.toUtf8());
    f.kit.makeFile(f.homeFile(QStringLiteral(".bashrc")), text.toUtf8());
    DeveloperWorkspaceService& service = f.build();
    const CvCliProbe& probe = service.developerTools().cvCli();
    // Processor time, of this process and of the children it waited for:
    // what the readers cost, however busy the machine is with other tests.
    const auto processorMs = [] {
        timespec own {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
        rusage children {};
        getrusage(RUSAGE_CHILDREN, &children);
        const auto ms = [](const timeval& time) { return qint64(time.tv_sec) * 1000 + time.tv_usec / 1000; };
        return qint64(own.tv_sec) * 1000 + own.tv_nsec / 1000000 + ms(children.ru_utime) + ms(children.ru_stime);
    };
    qint64 startMs = processorMs();
    QCOMPARE(awaitTask(probe.cvCliDefaultShellPathIsConfigured()), setUp);
    const qint64 checked = processorMs() - startMs;
    qInfo("the app's check: %lld ms of processor time", checked);
    QVERIFY2(
        checked < (withStep ? 20 : seconds) * 1000, qPrintable(QStringLiteral("the app's check: %1 ms").arg(checked)));
    if (!withStep)
        return;

    startMs = processorMs();
    const InstallFixture::ScriptRun run = f.runStep(service.developerInstalls().steps().cvCli().ensureShellPathStep());
    const qint64 stepped = processorMs() - startMs;
    qInfo("the step: %lld ms of processor time", stepped);
    QVERIFY2(run.exitCode == 0, qPrintable(run.lines.join(QLatin1Char('\n'))));
    for (const QString& name : { QStringLiteral(".profile"), QStringLiteral(".bashrc") }) {
        const QString file = f.homeFile(name);
        const QString said = setUp ? QStringLiteral("cv CLI PATH bereits in ") + file
                                   : QStringLiteral("cv CLI PATH in ") + file + QStringLiteral(" eingetragen");
        QVERIFY2(run.lines.contains(said), qPrintable(run.lines.join(QLatin1Char('\n'))));
        QCOMPARE(f.readHomeFile(name), (setUp ? text : text + QLatin1Char('\n') + pathBlock).toUtf8());
    }
    QVERIFY2(stepped < seconds * 1000, qPrintable(QStringLiteral("the step: %1 ms").arg(stepped)));
    QVERIFY(awaitTask(probe.cvCliDefaultShellPathIsConfigured()));
}

void CvCliInstallTest::ensureCvCliInstalled()
{
    {
        InstallFixture f;
        f.kit.makeFile(f.homeFile(QStringLiteral(".local/bin/cv")), oldCv, true);
        QStringList log;
        QVERIFY(awaitTask(ensure(f.build().developerInstalls().cvCli(), &log, false)));
        QVERIFY(log.isEmpty());
        QVERIFY(f.downloadedUrls().isEmpty());
    }
    {
        InstallFixture f;
        f.platform = Platform::otherUnix;
        addSigningTools(f);
        f.serve(InstallFixture::manifestUrl, json(defaultManifest()));
        f.serve(QStringLiteral("https://dl.test/cv/1.7.0-88/cv-darwin-arm64"), newCv);
        QStringList log;
        QVERIFY(awaitTask(ensure(f.build().developerInstalls().cvCli(), &log, false), std::chrono::seconds(60)));
        QCOMPARE(log.first(), QStringLiteral("cv CLI wird installiert..."));
        QCOMPARE(log.value(1), QStringLiteral("Starte: cv CLI installieren"));
        QCOMPARE(log.last(), QStringLiteral("Installation abgeschlossen."));
    }
    {
        InstallFixture f;
        f.platform = Platform::otherUnix;
        QStringList log;
        QVERIFY(!awaitTask(ensure(f.build().developerInstalls().cvCli(), &log, true)));
        QCOMPARE(log, QStringList { QStringLiteral("cv CLI wird installiert...") });
    }
}

void CvCliInstallTest::autoInstallCvCliIfNeeded()
{
    InstallFixture f;
    f.platform = Platform::otherUnix;
    addSigningTools(f);
    f.serve(InstallFixture::manifestUrl, json(defaultManifest()));
    f.serve(QStringLiteral("https://dl.test/cv/1.7.0-88/cv-darwin-arm64"), newCv);
    DeveloperWorkspaceService& service = f.build();

    const QList<DeveloperToolStatus> withoutCv = { status(QStringLiteral("git"), true) };
    QCOMPARE(asJson(awaitTask(service.autoInstallCvCliIfNeeded(withoutCv))), asJson(withoutCv));
    QVERIFY(f.downloadedUrls().isEmpty());
    QVERIFY(!awaitTask(service.loadPersistedToolStatuses()));

    const QList<DeveloperToolStatus> tools = { status(QStringLiteral("git"), true), status(QStringLiteral("cv"), false),
        status(QStringLiteral("asdf"), false) };
    const QList<DeveloperToolStatus> updated
        = awaitTask(service.autoInstallCvCliIfNeeded(tools), std::chrono::seconds(60));
    QCOMPARE(updated.size(), 3);
    QCOMPARE(asJson(updated).at(0), asJson(tools).at(0));
    QCOMPARE(asJson(updated).at(2), asJson(tools).at(2));
    QCOMPARE(updated.at(1).executable(), QStringLiteral("cv"));
    QVERIFY(updated.at(1).installed());
    const std::optional<QList<DeveloperToolStatus>> persisted = awaitTask(service.loadPersistedToolStatuses());
    QVERIFY(persisted);
    QCOMPARE(asJson(*persisted), asJson(updated));
}

CORVANE_TEST_MAIN(CvCliInstallTest)

#include "tst_cv_cli_install.moc"
