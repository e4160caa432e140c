/*
 * Tests how tool statuses are cached, refreshed, checked and gated on Homebrew, with fake
 * executables in place of real ones. Some tests drive the cache, the inspection and the check run
 * directly through a ToolsFixture; others go through a whole workspace service built on the same
 * fixture, so both sides share one preference store and one set of fake tools. Assertions compare
 * the list of rows, the stored preference and the recorded calls of the fakes. A fixture has to be
 * created before the service that borrows from it, and where a test adds tools, it does so before
 * the call that is to find them.
 */
#include "support/await_task.h"
#include "support/test_environment.h"
#include "tools_fixture.h"
#include "workspace/service/workspace_service_harness.h"

#include "core/app_version_info.h"
#include "core/build_settings.h"
#include "core/signal_wait.h"
#include "workspace/tools/install_prerequisites.h"
#include "workspace/tools/related_executables.h"
#include "workspace/tools/tool_check_run.h"
#include "workspace/tools/tool_inspection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace corvane::workspace;
using corvane::core::AppVersionInfo;
using corvane::testing::awaitTask;
using corvane::testing::FakeTool;
using corvane::testing::FakeToolKit;
using corvane::testing::ToolsFixture;

namespace {

// Preference key that holds the cache as JSON text. The tests read and write it directly, to check
// the stored form or to plant a text the cache would not write itself.
const QString cacheKey = QStringLiteral("corvane_tool_status_cache");

// Builds a row whose name, executable and install hint are all the id. The version label "old" can
// only come from here, so a test sees that a row was inspected again when the label has changed.
DeveloperToolStatus status(const QString& id, bool installed = true)
{
    DeveloperToolStatus::Fields fields;
    fields.name = id;
    fields.executable = id;
    fields.installed = installed;
    fields.versionLabel = installed ? QStringLiteral("old") : QStringLiteral("Nicht gefunden");
    fields.installHint = id;
    return DeveloperToolStatus(std::move(fields));
}

// Keeps order and duplicates, so comparing the result checks the position of the rows as well as
// their presence.
QStringList ids(const QList<DeveloperToolStatus>& tools)
{
    QStringList result;
    for (const DeveloperToolStatus& tool : tools)
        result << tool.executable();
    return result;
}

// Every call of the fakes as "tool args", in order.
QStringList calls(const FakeToolKit& kit)
{
    // Only the file name of the tool is kept: a run of /opt/homebrew/bin/brew with --version reads
    // "brew --version", whatever folder the kit lives in.
    QStringList result;
    for (const auto& call : kit.allInvocations())
        result << QFileInfo(call.tool).fileName() + QLatin1Char(' ') + call.arguments.join(QLatin1Char(' '));
    return result;
}

// Drains the stream to its end and returns the events in the order they came. Blocks until then,
// so a stream that never ends would hang the test.
QList<ToolCheckProgress> readAll(ProgressStream<ToolCheckProgress> stream)
{
    QList<ToolCheckProgress> events;
    // The stream is a parameter, not a capture, because a coroutine moves its parameters into its
    // own frame. The pointer to the local list stays valid because awaitTask below returns only
    // when the coroutine is done.
    const auto read = [](ProgressStream<ToolCheckProgress> source, QList<ToolCheckProgress>* into) -> QCoro::Task<> {
        // An empty optional marks the end of the stream.
        while (const std::optional<ToolCheckProgress> event = co_await source.next())
            into->append(*event);
    };
    awaitTask(read(stream, &events));
    return events;
}

// A workspace service whose children run in the fixture's kit.
struct ServiceFixture {
    // Takes preferences, processes and extension fakes from the given ToolsFixture, which has to
    // outlive this object: the service keeps working with a plain pointer to its preferences. Two
    // services on one fixture therefore see the same stored cache.
    explicit ServiceFixture(ToolsFixture& tools, bool workspaceMode = false)
    {
        // The mode has to be set before the service is built further down, so that it is in place
        // from the service's first use of the context.
        if (workspaceMode)
            context.parseLaunchArguments({ QStringLiteral("--workspace-mode") });
        auto backend = std::make_unique<corvane::testing::FakeWorkspaceBackend>();
        backend->baseUrl = server.baseUrl().toString();
        DeveloperWorkspaceService::Setup setup;
        setup.preferences = &tools.preferences;
        setup.processContext = tools.kit.processContext();
        setup.backend = std::move(backend);
        setup.workspaceContext = &context;
        setup.tools.extensionUpdates = tools.extensionUpdates;
        setup.tools.editorExtensions = tools.extensions;
        setup.credentials = std::make_shared<corvane::core::MemoryCredentialStore>();
        service = std::make_unique<DeveloperWorkspaceService>(std::move(setup));
    }

    // Members are destroyed in reverse order, so the service goes first, while the context it was
    // given by pointer and the server its backend addresses still exist. Keep the service last.
    corvane::testing::FakeHttpPeer server;
    corvane::core::WorkspaceContextService context;
    std::unique_ptr<DeveloperWorkspaceService> service;
};

} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each; a slot ending
// in _data supplies the rows for its namesake.
class TestToolStatusCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The version is process-wide state and one test moves it to 1.4.1. Resetting it here
        // gives the next test 1.4.0 again, which the hand-written cache texts below name as their
        // version.
        AppVersionInfo::resetForTesting();
        AppVersionInfo::initialize(QStringLiteral("1.4.0"), QStringLiteral("23"));
        corvane::core::BuildSettings::overrideForTesting(corvane::core::BuildSettings().set(
            corvane::core::BuildSettings::gitApiBaseUrl, QStringLiteral("https://git.example.test/api/v4")));
    }
    // Drops the process-wide override, so the test address does not leak past the test.
    void cleanup() { corvane::core::BuildSettings::overrideForTesting(std::nullopt); }

    // Written in a fixed member order by 1.4.0-23; read by 1.4.0 builds,
    // dropped by 1.4.1.
    void cacheFollowsTheAppVersion()
    {
        corvane::platform::MemoryPreferenceStore preferences;
        ToolStatusCache writer(preferences);
        writer.persist({ status(QStringLiteral("git")), status(QStringLiteral("brew"), false) });
        QVERIFY(writer.savedAt());
        const QString stored = *preferences.value(cacheKey);
        // The text is matched as it was stored, not parsed, since parsing would hide the member
        // order. The group captures the save time with its three millisecond digits for the
        // comparison further down.
        const QRegularExpression layout(QStringLiteral(
            "^\\{\"appVersion\":\"1\\.4\\.0\",\"platform\":\"macos\",\"savedAt\":\"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:"
            "\\d\\d\\.\\d{3})\",\"tools\":\\[\\{\"name\":\"git\""));
        const QRegularExpressionMatch match = layout.match(stored);
        QVERIFY2(match.hasMatch(), qPrintable(stored));

        // A new cache object on the same store has to read the stored text, so the result cannot
        // come from what the writer remembers.
        ToolStatusCache sameVersion(preferences);
        QCOMPARE(ids(*sameVersion.load()), (QStringList { "git", "brew" }));
        QCOMPARE(sameVersion.savedAt()->toString(Qt::ISODateWithMs), match.captured(1));

        // Only the version changes, from 1.4.0 to 1.4.1; the build number stays 23. Again a new
        // object is used, so the version is compared on a real read.
        AppVersionInfo::resetForTesting();
        AppVersionInfo::initialize(QStringLiteral("1.4.1"), QStringLiteral("23"));
        ToolStatusCache newerVersion(preferences);
        QVERIFY(!newerVersion.load());
    }

    void rejectedCacheStaysRejected()
    {
        ToolsFixture f;
        ServiceFixture s(f);
        // Version and platform fit, but the single tool row is empty, and that is enough to refuse
        // the whole cache.
        f.preferences.setValue(
            cacheKey, QStringLiteral("{\"appVersion\":\"1.4.0\",\"platform\":\"macos\",\"tools\":[{}]}"));
        // This first query reads the store and settles the answer: the refusal is remembered, as
        // the same query shows after the store has changed.
        QVERIFY(!awaitTask(s.service->hasPersistedToolStatuses()));
        // A valid cache written behind the service's back is not read again.
        ToolStatusCache(f.preferences).persist({ status(QStringLiteral("git")) });
        QVERIFY(!awaitTask(s.service->hasPersistedToolStatuses()));
        // Writing through the service replaces the remembered refusal, so the load that follows
        // returns the new row, "cv", and not the "git" row written directly before.
        awaitTask(s.service->persistToolStatuses({ status(QStringLiteral("cv")) }));
        QCOMPARE(ids(*awaitTask(s.service->loadPersistedToolStatuses())), QStringList { "cv" });
        QVERIFY(s.service->toolStatusCacheSavedAt());

        // A malformed save time costs only the time.
        ToolsFixture other;
        // The tool row is complete here, unlike the empty one above, so the list is accepted while
        // the unreadable time is reported as missing.
        other.preferences.setValue(cacheKey,
            QStringLiteral("{\"appVersion\":\"1.4.0\",\"platform\":\"macos\",\"savedAt\":\"yesterday\","
                           "\"tools\":[{\"name\":\"Git\",\"executable\":\"git\"}]}"));
        ServiceFixture otherService(other);
        QVERIFY(awaitTask(otherService.service->hasPersistedToolStatuses()));
        QVERIFY(!otherService.service->toolStatusCacheSavedAt());
    }

    void relatedExecutables_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("brew") << "brew" << QStringList { "brew" };
        // The plug-in rows come from the known executables the test passes in: nodejs is listed
        // there twice but expected once, and ruby follows it in the order of first appearance.
        QTest::newRow("asdf") << "asdf" << QStringList { "brew", "asdf", "asdf-plugin-nodejs", "asdf-plugin-ruby" };
        // A plug-in job brings Homebrew and asdf along, but not the other known plug-ins. The java
        // plug-in is not among the known executables and is still expected.
        QTest::newRow("plug-in") << "asdf-plugin-java" << QStringList { "brew", "asdf", "asdf-plugin-java" };
        QTest::newRow("extension") << "corvane-extension" << QStringList { "corvane-extension" };
        QTest::newRow("editor") << "cursor" << QStringList { "brew", "cursor", "corvane-extension" };
        QTest::newRow("code-server") << "code-server" << QStringList { "code-server", "corvane-extension" };
        QTest::newRow("Homebrew tool") << "pod" << QStringList { "brew", "pod" };
        QTest::newRow("cv") << "cv" << QStringList { "cv" };
        QTest::newRow("xcode-clt") << "xcode-clt" << QStringList { "xcode-clt" };
    }
    void relatedExecutables()
    {
        QFETCH(QString, job);
        QFETCH(QStringList, expected);
        QCOMPARE(relatedExecutablesForInstall(
                     job, { "git", "asdf-plugin-nodejs", "brew", "asdf-plugin-ruby", "asdf-plugin-nodejs" }),
            expected);
    }

    // After asdf: Homebrew, asdf, then each plug-in row of the snapshot, one
    // after another; after code-server: code-server and the extension only.
    void relatedRefreshOrder()
    {
        ToolsFixture f;
        f.addSystemTool(QStringLiteral("/opt/homebrew/bin/brew")).answersTo({ "--version" }, 0, "Homebrew 4.3.1\n");
        FakeTool& asdf = f.kit.addTool(f.kit.home() + QStringLiteral("/.asdf/bin/asdf"));
        asdf.answersTo({ "plugin", "list" }, 0, "nodejs\nruby\n");
        f.kit.addTool(f.kit.home() + QStringLiteral("/.local/bin/code-server")).answers(0, "4.96.4\n");
        f.build();
        // Ruby stands before nodejs here, while the fake's plugin list names nodejs first. The
        // order of the calls below thus shows that the snapshot decides it.
        const DeveloperWorkspaceSnapshot snapshot(QStringLiteral("/ws"),
            { status(QStringLiteral("asdf-plugin-ruby"), false), status(QStringLiteral("git")),
                status(QStringLiteral("asdf-plugin-nodejs"), false) },
            {});

        const DeveloperWorkspaceSnapshot refreshed = awaitTask(
            f.tools().inspection().refreshRelatedToolStatuses(snapshot, QStringLiteral("asdf"), std::nullopt));
        // The plugin list is asked for once for both plug-ins, and git is not run although it has
        // a row, because it is not related to asdf.
        QCOMPARE(calls(f.kit),
            (QStringList {
                "brew --version", "asdf --version", "asdf plugin list", "asdf list ruby", "asdf list nodejs" }));
        QCOMPARE(refreshed.workspaceRoot(), QStringLiteral("/ws"));
        // Rows that exist keep their place when refreshed; new ones, here brew and asdf, are added
        // at the end.
        QCOMPARE(
            ids(refreshed.tools()), (QStringList { "asdf-plugin-ruby", "git", "asdf-plugin-nodejs", "brew", "asdf" }));
        QVERIFY(refreshed.toolByExecutable(QStringLiteral("asdf-plugin-ruby"))->installed());
        QCOMPARE(ids(*f.cache.load()), ids(refreshed.tools()));

        // The kit records calls for its whole life, so the count taken here separates the second
        // refresh from the five calls of the first.
        const int before = calls(f.kit).size();
        const DeveloperWorkspaceSnapshot afterCodeServer = awaitTask(
            f.tools().inspection().refreshRelatedToolStatuses(refreshed, QStringLiteral("code-server"), std::nullopt));
        QCOMPARE(calls(f.kit).mid(before), QStringList { "code-server --version" });
        // The first five rows are those of the previous refresh. The extension gets a row too,
        // though no tool call was recorded for it.
        QCOMPARE(ids(afterCodeServer.tools()).mid(5), (QStringList { "code-server", "corvane-extension" }));
    }

    void singleAndGitRefresh()
    {
        ToolsFixture f;
        f.addSystemTool(QStringLiteral("/usr/local/bin/git"));
        // Set before build, so the inspection starts out with this identity; it shows up below as
        // the version label of the git row.
        f.workspaceIdentity = GitIdentity(QStringLiteral("Ada"), QStringLiteral("ada@example.test"));
        f.build();
        const DeveloperWorkspaceSnapshot snapshot(QStringLiteral("/ws"), { status(QStringLiteral("cv")) }, {});

        // No catalogue row: the snapshot as it was, nothing persisted.
        const DeveloperWorkspaceSnapshot same = awaitTask(
            f.tools().inspection().refreshSingleToolStatus(snapshot, QStringLiteral("gitlab-token"), std::nullopt));
        QCOMPARE(ids(same.tools()), QStringList { "cv" });
        // An absent preference also proves that the earlier steps of this test stored nothing,
        // which makes the same check after the git refresh meaningful.
        QVERIFY(!f.preferences.value(cacheKey));

        const DeveloperWorkspaceSnapshot withGit
            = awaitTask(f.tools().inspection().refreshGitToolStatus(snapshot, std::nullopt));
        QCOMPARE(ids(withGit.tools()), (QStringList { "cv", "git" }));
        QCOMPARE(withGit.tools().last().versionLabel(), QStringLiteral("Ada <ada@example.test>"));
        QVERIFY(f.preferences.value(cacheKey));

        // The kit has no cv, so its label goes from "old" to "Nicht gefunden". The row is replaced
        // in place and git stays second.
        const DeveloperWorkspaceSnapshot single
            = awaitTask(f.tools().inspection().refreshSingleToolStatus(withGit, QStringLiteral("cv"), std::nullopt));
        QCOMPARE(ids(single.tools()), (QStringList { "cv", "git" }));
        QCOMPARE(single.tools().first().versionLabel(), QStringLiteral("Nicht gefunden"));
    }

    // 1 + 2 x 27 + 1 events; rows stay as inspected, the cache is gated.
    void toolCheckOfTheCatalogue()
    {
        ToolsFixture f;
        f.build();
        const QList<ToolCheckProgress> events = readAll(f.tools().inspectToolsWithProgress(std::nullopt));
        QCOMPARE(events.size(), 56);
        QCOMPARE(events.first().items().size(), 27);
        QVERIFY(!events.first().done());
        for (const ToolCheckItem& item : events.first().items())
            QCOMPARE(item.status(), ToolCheckItemStatus::pending);
        QVERIFY(events.last().done());
        // The same git row has two labels: the check reports the plain result of the inspection,
        // while the list written to the cache has been through the Homebrew gate and says
        // "Homebrew fehlt".
        const ToolCheckItem& git = events.last().items().first();
        QCOMPARE(git.status(), ToolCheckItemStatus::missing);
        QCOMPARE(git.tool()->versionLabel(), QStringLiteral("Nicht installiert"));
        QCOMPARE(f.cache.load()->first().versionLabel(), QStringLiteral("Homebrew fehlt"));
        QCOMPARE(f.cache.load()->size(), 27);
    }

    // Three rows at a time, taken in order; a raising row ends missing.
    void toolCheckWorkers()
    {
        int running = 0;
        int mostAtOnce = 0;
        QList<ToolCheckEntry> entries;
        for (int i = 0; i < 8; ++i) {
            // The last field marks the tool as required, and only row 4 sets it. Row 4 is also the
            // one that throws, so the test can see that the flag survives a failed probe.
            ToolDescription description { QStringLiteral("Tool %1").arg(i), QStringLiteral("t%1").arg(i),
                DeveloperToolCategory::system, QStringLiteral("Tool %1 einrichten").arg(i), QStringLiteral("hint"),
                i == 4 };
            // Index and description are captured by value because the probes run after the loop
            // has ended; the two counters are shared by reference and outlive the run.
            entries.append(
                { description, [&running, &mostAtOnce, i, description]() -> QCoro::Task<DeveloperToolStatus> {
                     // Counted before the wait, so probes that overlap are seen together and the
                     // highest value is the number of rows checked at once.
                     mostAtOnce = std::max(mostAtOnce, ++running);
                     // The waits are 20, 30 and 40 ms in turn. Rows 0, 1 and 2 start together, row
                     // 0 ends first and row 3 takes its place while row 2 is still waiting, so
                     // rows do not simply end in groups of three.
                     co_await corvane::core::sleepFor(std::chrono::milliseconds(20 + 10 * (i % 3)));
                     // Has to come before the throw; otherwise row 4 would count as running for
                     // ever and spoil the maximum.
                     --running;
                     if (i == 4)
                         throw std::runtime_error("probe broke");
                     DeveloperToolStatus::Fields fields = description.fields();
                     fields.installed = i % 2 == 0;
                     co_return DeveloperToolStatus(std::move(fields));
                 } });
        }
        QList<DeveloperToolStatus> finished;
        const auto finish = [&finished](QList<DeveloperToolStatus> tools) -> QCoro::Task<> {
            finished = tools;
            co_return;
        };
        const QList<ToolCheckProgress> events = readAll(ToolCheckRun::start(entries, finish));
        QCOMPARE(events.size(), 1 + 2 * 8 + 1);
        QCOMPARE(mostAtOnce, 3);
        // Event 0 is the list with nothing started. Events 1 to 3 announce rows 0 to 2, so event i
        // is checked at row i - 1; no result can come between them, since the shortest probe waits
        // 20 ms.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(events.at(i).items().at(i - 1).status(), ToolCheckItemStatus::checking);
        // Row 4 threw before it built a status, so its label and required flag must come from the
        // description in its entry. By its even index alone it would have been installed.
        const ToolCheckItem broken = events.last().items().at(4);
        QCOMPARE(broken.status(), ToolCheckItemStatus::missing);
        QCOMPARE(broken.tool()->versionLabel(), QStringLiteral("Nicht gefunden"));
        QCOMPARE(broken.tool()->installLabel(), QStringLiteral("Tool 4 einrichten"));
        QVERIFY(broken.tool()->required());
        QCOMPARE(events.last().items().at(2).status(), ToolCheckItemStatus::installed);
        QCOMPARE(events.last().items().at(3).status(), ToolCheckItemStatus::missing);
        // The callback gets all eight rows in entry order, although they finished in another
        // order, and the row that threw is among them.
        QCOMPARE(ids(finished), (QStringList { "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7" }));
    }

    // Without a cache the snapshot inspects (and stores) the tools; the next
    // load reads the memo. The workspace runtime always inspects.
    void snapshotTools()
    {
        ToolsFixture f;
        FakeTool& brew = f.addSystemTool(QStringLiteral("/opt/homebrew/bin/brew"));
        ServiceFixture local(f);
        const DeveloperWorkspaceSnapshot first = awaitTask(local.service->loadSnapshot(std::nullopt, {}));
        QCOMPARE(first.tools().size(), 27);
        QVERIFY(f.preferences.value(cacheKey));
        // The number of brew runs tells an inspection from a cached answer: it must stay the same
        // for the second load and grow for the workspace service.
        const int brewCalls = brew.invocations().size();
        QCOMPARE(awaitTask(local.service->loadSnapshot(std::nullopt, {})).tools().size(), 27);
        QCOMPARE(brew.invocations().size(), brewCalls);

        // Uses the same preferences, so a stored list is there for the taking; the extra brew runs
        // show that workspace mode inspects all the same.
        ServiceFixture workspace(f, true);
        QCOMPARE(awaitTask(workspace.service->loadSnapshot(std::nullopt, {})).tools().size(), 27);
        QVERIFY(brew.invocations().size() > brewCalls);
    }

    // A cached list gated while Homebrew was missing is released as soon as
    // Homebrew is there; a handed-on list is gated too.
    void snapshotGatesCachedAndReusedTools()
    {
        ToolsFixture f;
        f.build();
        // Goes through the gate before it is stored, so the cache holds the label "Homebrew fehlt"
        // and not the original "Nicht gefunden".
        f.cache.persist(awaitTask(f.tools().prerequisites().apply({ status(QStringLiteral("git"), false) })));
        QCOMPARE(f.cache.load()->first().versionLabel(), QStringLiteral("Homebrew fehlt"));

        f.addSystemTool(QStringLiteral("/opt/homebrew/bin/brew"));
        ServiceFixture s(f);
        const DeveloperWorkspaceSnapshot snapshot = awaitTask(s.service->loadSnapshot(std::nullopt, {}));
        // The original label is back, so gating a row must not lose what it said before.
        QCOMPARE(snapshot.tools().first().versionLabel(), QStringLiteral("Nicht gefunden"));
        QVERIFY(snapshot.tools().first().installEnabled());

        // Removes the executable under the running service. The next load has to notice this, so
        // whether Homebrew exists cannot be remembered from the load before.
        QFile::remove(f.kit.path(QStringLiteral("/opt/homebrew/bin/brew")));
        DeveloperWorkspaceService::SnapshotOptions options;
        // The row for pod is neither in the cache nor the first row of the earlier snapshot, and
        // it arrives ungated; the label checked below can only come from gating during this load.
        options.reuseToolsFrom
            = DeveloperWorkspaceSnapshot(QStringLiteral("/x"), { status(QStringLiteral("pod"), false) }, {});
        const DeveloperWorkspaceSnapshot reused = awaitTask(s.service->loadSnapshot(std::nullopt, {}, options));
        QCOMPARE(reused.tools().first().versionLabel(), QStringLiteral("Homebrew fehlt"));
    }
};

// The moc output is included after the class because Q_OBJECT is used in a source file, and the
// generated code needs the full class definition.
CORVANE_TEST_MAIN(TestToolStatusCache)
#include "tst_tool_status_cache.moc"
