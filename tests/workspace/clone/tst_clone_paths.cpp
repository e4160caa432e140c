// Where each repository lands, how the script's lines read back, what the
// clone script holds, and which folder a clone waits for.

#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/app_exception.h"
#include "workspace/clone/clone_folder_locks.h"
#include "workspace/clone/clone_repository_paths.h"
#include "workspace/clone/clone_script_builder.h"
#include "workspace/clone/project_clone_progress_event.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvane::workspace;
using corvane::testing::awaitTask;

namespace {

std::optional<QString> optional(const QString& text)
{
    // Table cells are plain strings, so "-" stands for a value the backend left out. An empty
    // string is passed on as a value and is not the same as none.
    return text == QLatin1String("-") ? std::nullopt : std::optional<QString>(text);
}

ProjectCloneRepository repository(const QString& name, const QString& gitlabPath = QStringLiteral("-"),
    const QString& componentType = QStringLiteral("-"), const QString& techStack = QStringLiteral("-"),
    const QString& readAccessScope = QStringLiteral("-"))
{
    // The second field is the same for every repository here; the tests vary the name and the four
    // optional values. Defaults of "-" let a test name just the values it is about.
    return ProjectCloneRepository({ name, QStringLiteral("component"), optional(gitlabPath), optional(componentType),
        optional(techStack), optional(readAccessScope) });
}

} // namespace

// Lets addColumn() and QFETCH carry the optional status through a data table by its type.
Q_DECLARE_METATYPE(std::optional<InstallProgressStepStatus>)

class TestClonePaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void localPaths_data()
    {
        // A plain repository lands directly under its name. One that counts as a package lands
        // under packages/, then scope, category and name. It counts as one through the component
        // type "package" or through a "packages" segment in its Git path, as the rows show for
        // each way.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gitlabPath");
        QTest::addColumn<QString>("componentType");
        QTest::addColumn<QString>("techStack");
        QTest::addColumn<QString>("readAccessScope");
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("slash in the name") << "web/app"
                                           << "-"
                                           << "-"
                                           << "-"
                                           << "-"
                                           << "web-app";
        QTest::newRow("backslash in the name") << "web\\app"
                                               << "-"
                                               << "-"
                                               << "-"
                                               << "-"
                                               << "web-app";
        // " Public " is trimmed, read without regard to case and mapped to open-source; npm from
        // the tech stack becomes the category. The blank inside the name is kept, so later users
        // of the path must quote it.
        QTest::newRow("package by type") << "ui kit"
                                         << "-"
                                         << "package"
                                         << "npm"
                                         << " Public "
                                         << "packages/open-source/npm/ui kit";
        // No component type is given: the "packages" segment makes this a package, the segment
        // behind it gives the category terraform, and internal-share in the path gives the scope.
        QTest::newRow("package by Git path") << "aws"
                                             << "internal-share/packages/terraform/aws"
                                             << "-"
                                             << "-"
                                             << "-"
                                             << "packages/internal-share/terraform/aws";
        // Nothing follows "packages", so the category falls back to misc, and a path that names no
        // known scope gives project.
        QTest::newRow("packages last: misc") << "tools"
                                             << "group/packages"
                                             << "-"
                                             << "-"
                                             << "-"
                                             << "packages/project/misc/tools";
        // Two mappings at once: the tech stack terraform-module becomes the folder
        // terraform-modules, and the scope system becomes internal-share.
        QTest::newRow("category from the table") << "m"
                                                 << "-"
                                                 << "package"
                                                 << "terraform-module"
                                                 << "system"
                                                 << "packages/internal-share/terraform-modules/m";
        // The slashes in an unknown category turn into dashes before the path is put together.
        // Otherwise "a/../b" would add segments and, once cleaned, name another folder.
        QTest::newRow("unknown category is one segment") << "p"
                                                         << "-"
                                                         << "package"
                                                         << "a/../b"
                                                         << "organisation"
                                                         << "packages/organization/a-..-b/p";
        // The given scope is not a known one, so the Git path decides, and a segment that merely
        // starts with open-source is enough.
        QTest::newRow("scope from the Git path") << "lib"
                                                 << "open-source-stuff/packages/go/lib"
                                                 << "-"
                                                 << "-"
                                                 << "unknown"
                                                 << "packages/open-source/go/lib";
        // No segment of a backend value leaves the project folder.
        QTest::newRow("dot dot") << ".."
                                 << "-"
                                 << "-"
                                 << "-"
                                 << "-"
                                 << "--";
        QTest::newRow("dot") << " . "
                             << "-"
                             << "-"
                             << "-"
                             << "-"
                             << "-";
        // The dots are replaced in a category too, one dash for each. Left as they were,
        // packages/project/../p would end up in packages/p.
        QTest::newRow("dot dot category") << "p"
                                          << "g/packages/.."
                                          << "-"
                                          << "-"
                                          << "-"
                                          << "packages/project/--/p";
        QTest::newRow("control characters") << "a\tb\nc"
                                            << "-"
                                            << "-"
                                            << "-"
                                            << "-"
                                            << "a-b-c";
        // The leading dashes stay, since this is a legal folder name. The clone script keeps Git
        // from reading such a value as an option by putting "--" in front of its arguments.
        QTest::newRow("option-like name stays a name") << "--config=x"
                                                       << "-"
                                                       << "-"
                                                       << "-"
                                                       << "-"
                                                       << "--config=x";
    }
    void localPaths()
    {
        QFETCH(QString, name);
        QFETCH(QString, gitlabPath);
        QFETCH(QString, componentType);
        QFETCH(QString, techStack);
        QFETCH(QString, readAccessScope);
        QFETCH(QString, relativePath);
        QCOMPARE(CloneRepositoryPaths::localRepositoryRelativePath(
                     repository(name, gitlabPath, componentType, techStack, readAccessScope)),
            relativePath);
    }

    void groupPaths()
    {
        // A given group path wins and is only trimmed. Without one the path is built from the two
        // names under orgs-local, and if the first of them is missing as well the result is empty
        // instead of a path with a gap.
        QCOMPARE(CloneRepositoryPaths::resolveGitlabGroupPathForClone(
                     QStringLiteral(" g/p "), QStringLiteral("acme"), QStringLiteral("shop")),
            QStringLiteral("g/p"));
        QCOMPARE(CloneRepositoryPaths::resolveGitlabGroupPathForClone(
                     QString(), QStringLiteral(" acme "), QStringLiteral("shop")),
            QStringLiteral("orgs-local/acme/shop"));
        QCOMPARE(CloneRepositoryPaths::resolveGitlabGroupPathForClone(QString(), QString(), QStringLiteral("shop")),
            QString());
        // A repository without a Git path of its own gets the group path with its name behind it.
        QCOMPARE(repository(QStringLiteral("api")).gitlabRepositoryPath(QStringLiteral("orgs-local/acme/shop")),
            QStringLiteral("orgs-local/acme/shop/api"));
        // A backslash separates like a slash. The text splits into " a", " b ", "", "c" and " ";
        // each piece is trimmed and the empty ones are dropped, leaving a, b and c.
        QCOMPARE(CloneRepositoryPaths::gitlabPathSegments(QStringLiteral(" a\\ b //c/ ")),
            QStringList({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    }

    void progressLines_data()
    {
        // An event needs both a status and a known path. Rows without an event carry an empty
        // status, which progressLines() does not compare.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("path"); // "-" for no event
        QTest::addColumn<std::optional<InstallProgressStepStatus>>("status");
        QTest::addColumn<bool>("failureLog");
        using S = InstallProgressStepStatus;
        // Both "api" and "api-client" occur in the text, and the event must name api-client.
        // Taking the first path found would report progress for the wrong repository.
        QTest::newRow("clone starts: longest path") << "Klonen: g/api-client -> api-client"
                                                    << "api-client" << std::optional(S::running) << false;
        // Blanks around the whole line do no harm here, although cloneProgressStatusFromLine()
        // called on its own finds no status behind a leading blank.
        QTest::newRow("update starts") << "  Aktualisiere: api  "
                                       << "api" << std::optional(S::running) << false;
        QTest::newRow("done") << "Abgeschlossen: api"
                              << "api" << std::optional(S::done) << false;
        QTest::newRow("skipped") << "Übersprungen (lokale Änderungen): api"
                                 << "api" << std::optional(S::skipped) << false;
        QTest::newRow("clone failed") << "Klonen fehlgeschlagen: api"
                                      << "api" << std::optional(S::failed) << true;
        QTest::newRow("update failed") << "Aktualisieren fehlgeschlagen: api-client"
                                       << "api-client" << std::optional(S::failed) << true;
        // The word alone sets the step to failed, but the line does not count as a failure log
        // line; among these rows only the two with "Klonen fehlgeschlagen:" and "Aktualisieren
        // fehlgeschlagen:" do.
        QTest::newRow("git's own line with fehlgeschlagen") << "fatal: Zugriff auf api fehlgeschlagen"
                                                            << "api" << std::optional(S::failed) << false;
        // A line names a repository by its whole path, never by a piece of
        // a longer path or name.
        QTest::newRow("a longer name inside the Git path") << "Klonen: g/api-client/api -> api"
                                                           << "api" << std::optional(S::running) << false;
        QTest::newRow("git's line about an address names no folder")
            << "fatal: Authentifizierung fehlgeschlagen für 'https://git.example.test/g/api-client/api.git/'"
            << "-" << std::optional<S>() << false;
        // "api-client" is followed by "-v2" and so is only the start of another name. The line has
        // a status but no known path, and no event comes of it.
        QTest::newRow("a longer folder name") << "Abgeschlossen: api-client-v2"
                                              << "-" << std::optional<S>() << false;
        QTest::newRow("no path") << "Abgeschlossen: web"
                                 << "-" << std::optional<S>() << false;
        QTest::newRow("no status") << "Cloning into 'api'..."
                                   << "-" << std::optional<S>() << false;
        QTest::newRow("empty") << "   "
                               << "-" << std::optional<S>() << false;
    }
    void progressLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, path);
        QFETCH(std::optional<InstallProgressStepStatus>, status);
        QFETCH(bool, failureLog);
        // The empty path is in the list on purpose: an empty text is contained in every line, so a
        // parser that did not pass over it could report an event without a name.
        const QStringList paths { QString(), QStringLiteral("api"), QStringLiteral("api-client") };
        const std::optional<ProjectCloneProgressEvent> event = parseProjectCloneProgressLine(line, paths);
        QCOMPARE(event.has_value(), path != QLatin1String("-"));
        if (event) {
            QCOMPARE(event->stepLabel(), path);
            QCOMPARE(std::optional(event->status()), status);
        }
        // Checked for rows without an event too, as the failure test reads the line alone and
        // knows nothing of the paths.
        QCOMPARE(isProjectCloneFailureLogLine(line), failureLog);
    }

    void lineStatusOrder()
    {
        // "Übersprungen" wins over "fehlgeschlagen"; the tests read the line
        // as given (leading blanks count).
        QCOMPARE(cloneProgressStatusFromLine(QStringLiteral("Übersprungen fehlgeschlagen")),
            std::optional(InstallProgressStepStatus::skipped));
        QCOMPARE(cloneProgressStatusFromLine(QStringLiteral(" Abgeschlossen: x")), std::nullopt);
    }

    void scriptNeedsAGitServerHost()
    {
        // The flag is checked after the block, so the test also fails when build() throws nothing.
        // A host of blanks counts as missing.
        bool raised = false;
        try {
            CloneScriptBuilder::build(QStringLiteral(" "), QString(), QStringLiteral("/p"), {}, QString());
        } catch (const corvane::core::StateError& error) {
            raised = error.message() == QLatin1String("GIT_API_BASE_URL or GitLab web origin must be configured.");
        }
        QVERIFY(raised);
    }

    // Every backend value is one shell word of one call: a TAB, line feed or
    // quote in a name adds no repository, field or command.
    void scriptQuotesEveryValue()
    {
        // The values carry a port and a trailing slash, quotes, a TAB, a line feed and a shell
        // command. The first name is the sharpest: behind its line feed stands text that the
        // progress parser would take for a failed clone if it got a line of its own.
        const QString script = CloneScriptBuilder::build(QStringLiteral("https://git.example.test:8443/"),
            QStringLiteral("g"), QStringLiteral("/w/it's here"),
            { repository(QStringLiteral("a\tb\nKlonen fehlgeschlagen: x")), repository(QStringLiteral("ok")),
                repository(QStringLiteral("q'uote"), QStringLiteral("g/q'uote;rm -rf ~")) },
            QStringLiteral("!'/opt/helper'"));
        // Inside single quotes the shell knows no escape, so each quote in a value becomes '\'':
        // close the string, add a quoted quote, open it again.
        QVERIFY(script.contains(QStringLiteral("PROJECT_PATH='/w/it'\\''s here'")));
        QVERIFY(script.contains(QStringLiteral("GIT_SERVER='https://git.example.test:8443'")));
        // The same name is treated in two ways. In the Git path the TAB and line feed are
        // percent-encoded as %09 and %0A, while in the local folder each becomes a dash, as in
        // localPaths().
        QVERIFY(script.contains(QStringLiteral("corvane_sync_repository 'g/a%09b%0AKlonen fehlgeschlagen: x' "
                                               "'a-b-Klonen fehlgeschlagen: x' '")));
        QVERIFY(script.contains(QStringLiteral("corvane_sync_repository 'g/ok' 'ok' 'ok'")));
        QVERIFY(script.contains(
            QStringLiteral("corvane_sync_repository 'g/q'\\''uote;rm -rf ~' 'q'\\''uote' 'q'\\''uote'")));
        // Counts calls at the start of a line: three repositories must give three, so no value has
        // opened a line with a further call.
        QCOMPARE(script.count(QStringLiteral("\ncorvane_sync_repository ")), 3);
        // The first, empty credential.helper clears the helpers Git has from its configuration, so
        // only the given one is asked. That value has quotes of its own, which must survive the
        // quoting around it for Git to run the path as one word.
        QVERIFY(
            script.contains(QStringLiteral("git -c credential.helper= -c 'credential.helper=!'\\''/opt/helper'\\'''")));
        // "--" ends the options, so an address or folder that begins with a dash stays an
        // argument.
        QVERIFY(script.contains(QStringLiteral("clone -b \"$WORKING_BRANCH\" -- \"$REMOTE_URL\" \"$LOCAL_PATH\"")));
        // The repositories include the workspace configuration only when
        // one is given.
        QVERIFY(script.contains(QStringLiteral("\nWORKSPACE_CONFIG=''\n")));
        const QString adopting = CloneScriptBuilder::build(QStringLiteral("https://h"), QString(), QStringLiteral("/p"),
            { repository(QStringLiteral("ok")) }, QString(), QStringLiteral("/h/it's/workspace-git.config"));
        QVERIFY(adopting.contains(QStringLiteral("\nWORKSPACE_CONFIG='/h/it'\\''s/workspace-git.config'\n")));

        // A repository without a name is left out, which here leaves none. build() does not throw
        // for that; the script itself prints the message and ends with exit code 1, so the run
        // counts as failed.
        const QString empty = CloneScriptBuilder::build(
            QStringLiteral("https://h"), QString(), QStringLiteral("/p"), { repository(QString()) }, QString());
        QVERIFY(empty.contains(QStringLiteral("Keine Repositories zum Klonen hinterlegt.")));
        QVERIFY(empty.trimmed().endsWith(QStringLiteral("exit 1")));
    }
    // A clone holds its project folder by the path with links followed, and
    // with it what lies inside and the folders around it: a clone of the
    // same folder under another name, or of a folder inside or around it,
    // waits for that one. Paths relative to a fixture where acme/shop
    // exists and ws is a link to acme.
    void aHeldFolderIsSeenUnderEveryName_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("inTheWay");
        QTest::newRow("the same name") << "acme/shop"
                                       << "acme/shop"
                                       << "acme/shop";
        QTest::newRow("through a link") << "acme/shop"
                                        << "ws/shop"
                                        << "acme/shop";
        QTest::newRow("held through a link") << "ws/shop"
                                             << "acme/shop/"
                                             << "acme/shop";
        // The name holds a double slash and a step through acme/api, which does not exist; it
        // still has to come out as acme/shop.
        QTest::newRow("unclean name") << "acme/shop"
                                      << "acme//api/../shop"
                                      << "acme/shop";
        // QFileInfo gives no canonical path for something that does not exist. The link therefore
        // has to be followed in the part that does, ws/shop, with api/core put behind it.
        QTest::newRow("a folder inside, not made yet") << "acme/shop"
                                                       << "ws/shop/api/core"
                                                       << "acme/shop";
        // The answer is the path of the holder, not the one asked for, and it is given with its
        // link followed: ws/shop/api comes back as acme/shop/api.
        QTest::newRow("the folder around") << "ws/shop/api"
                                           << "acme"
                                           << "acme/shop/api";
        // The two paths share their first letters but not a whole segment. A plain test for a
        // common beginning would make shop2 wait for shop.
        QTest::newRow("a name that begins alike") << "acme/shop"
                                                  << "acme/shop2"
                                                  << "";
        QTest::newRow("a folder beside") << "acme/shop/api"
                                         << "ws/shop/web"
                                         << "";
    }
    void aHeldFolderIsSeenUnderEveryName()
    {
        QFETCH(QString, held);
        QFETCH(QString, asked);
        QFETCH(QString, inTheWay);
        const QTemporaryDir fixture;
        // The temporary folder may itself lie behind a link, as on macOS. Expected paths built
        // from the unresolved name would then never equal the resolved ones the locks give back.
        const QString root = QFileInfo(fixture.path()).canonicalFilePath() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(root + QStringLiteral("acme/shop")));
        QVERIFY(QFile::link(root + QStringLiteral("acme"), root + QStringLiteral("ws")));

        CloneFolderLocks locks;
        // The time limit turns a lock that is never granted into a failed test instead of a run
        // that hangs.
        CloneFolderLocks::Hold hold = awaitTask(locks.acquire(root + held, {}), std::chrono::seconds(5));
        QVERIFY(hold);
        QCOMPARE(locks.holderInTheWay(root + asked), inTheWay.isEmpty() ? QString() : root + inTheWay);
        // A folder beside is not held: a clone of it goes ahead at once.
        if (inTheWay.isEmpty())
            QVERIFY(awaitTask(locks.acquire(root + asked, {}), std::chrono::seconds(5)));
        // Giving up the hold must free the folder under the asked name too. In the rows without a
        // conflict this also shows that the second hold, a temporary in the check above, ended
        // with its statement.
        hold.reset();
        QCOMPARE(locks.holderInTheWay(root + asked), QString());
    }
};

CORVANE_TEST_MAIN(TestClonePaths)
#include "tst_clone_paths.moc"
