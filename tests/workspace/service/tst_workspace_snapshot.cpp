/*
 * Checks what loadSnapshot() assembles: projects found on disk with their health and order,
 * components from the backend's clone lists, tools from the cache or a fresh inspection, and the
 * Git server settings. A test fills the harness's preferences, fixture folders and fake backend
 * first, then loads and compares the snapshot. The app version and the build settings are shared
 * by the whole process; the version is set once, the settings are overridden before each test and
 * released after it. Answer gates hold back a reply where the point is what runs at the same time
 * or what ends a wait.
 */
#include "support/await_task.h"
#include "support/condition_wait.h"
#include "support/test_environment.h"
#include "workspace_service_harness.h"

#include "fakes/http/answer_gate.h"

#include "core/app_exception.h"
#include "core/app_version_info.h"
#include "core/build_settings.h"
#include "workspace/service/repository_folder_finder.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using corvane::core::BuildSettings;
using corvane::testing::AnswerGate;
using corvane::testing::awaitTask;
using corvane::testing::FakeHttpPeer;
using corvane::testing::WorkspaceServiceHarness;
using namespace corvane::workspace;

namespace {

const QString configPath = QStringLiteral("/auth/gitlab/config");

// The backend's answer to the Git server settings request.
void answer(FakeHttpPeer& peer, int status, const QByteArray& body)
{
    corvane::net::HttpResponse response;
    response.status = status;
    response.headers = { { "Content-Type", "application/json" } };
    response.body = body;
    // A later call for the same path takes the place of the earlier answer; the tests rely on this
    // to see whether the service asks again.
    peer.reply("GET", configPath, response);
}

// The id is "id-" plus the slug. The preference keys for the last opening and the fake backend's
// clone lists and failures are looked up by it.
corvane::session::UserProject project(
    const QString& slug, const QString& createdAt = QStringLiteral("2024-01-01T00:00:00Z"), const QString& name = {})
{
    corvane::session::UserProject source;
    source.id = QStringLiteral("id-") + slug;
    source.name = name.isEmpty() ? slug : name;
    source.slug = slug;
    // Padded on purpose: a project read from it must show "about mixed", not the blanks around it.
    source.description = QStringLiteral("  about ") + slug + QStringLiteral("  ");
    source.gitlabGroupPath = QStringLiteral("acme/") + slug;
    source.accessLevel = QStringLiteral("developer");
    source.createdAt = QDateTime::fromString(createdAt, Qt::ISODate);
    return source;
}

// The selected organization with the slug; none for a null slug.
std::optional<corvane::session::UserOrganization> organization(const QString& slug)
{
    // Tests for null, not for empty: a slug of blanks still gives an organization, which
    // noOrganizationMeansNoProjects() needs as a case of its own.
    if (slug.isNull())
        return std::nullopt;
    corvane::session::UserOrganization selected;
    selected.id = QStringLiteral("org-1");
    selected.name = QStringLiteral("Acme");
    selected.slug = slug;
    selected.role = QStringLiteral("developer");
    return selected;
}

QStringList names(const QList<WorkspaceProject>& projects)
{
    QStringList result;
    for (const WorkspaceProject& project : projects)
        result.append(project.name());
    return result;
}

// Returns a pointer into the snapshot's own list, or null when the project was left out, so
// callers keep the snapshot in a variable as long as they use the result.
const WorkspaceProject* find(const DeveloperWorkspaceSnapshot& snapshot, const QString& slug)
{
    for (const WorkspaceProject& project : snapshot.projects())
        if (project.slug() == slug)
            return &project;
    return nullptr;
}

// The version decides whether the service uses the cache: "1.4.0" matches the one set in
// initTestCase(), while "1.4.1" makes it inspect the tools anew.
QString cacheJson(const QString& appVersion, const QJsonArray& tools)
{
    QJsonObject cache { { QStringLiteral("appVersion"), appVersion },
        { QStringLiteral("platform"), QStringLiteral("macos") },
        { QStringLiteral("savedAt"), QStringLiteral("2025-03-01T10:00:00.000") }, { QStringLiteral("tools"), tools } };
    return QString::fromUtf8(QJsonDocument(cache).toJson(QJsonDocument::Compact));
}

QJsonObject tool(const QString& executable)
{
    // The name is the executable in capitals, "git" giving "GIT", so the two cannot be mixed up
    // unnoticed.
    return { { QStringLiteral("name"), executable.toUpper() }, { QStringLiteral("executable"), executable },
        { QStringLiteral("installed"), true } };
}

// The tools come from the cache: a fresh inspection of the catalogue (some
// hundred lookups of child processes, see toolsOfTheSnapshot) has no part
// in what a test of the projects shows.
void toolsFromTheCache(WorkspaceServiceHarness& harness)
{
    harness.preferences.setValue(QStringLiteral("corvane_tool_status_cache"),
        cacheJson(QStringLiteral("1.4.0"), { tool(QStringLiteral("git")) }));
}

} // namespace

class TestWorkspaceSnapshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Has to run before the first load, since the cached tools are accepted only for this version.
    void initTestCase() { corvane::core::AppVersionInfo::initialize(QStringLiteral("1.4.0"), QStringLiteral("23")); }

    void init()
    {
        BuildSettings::overrideForTesting(
            BuildSettings().set(BuildSettings::gitApiBaseUrl, QStringLiteral("https://git.example.test/api/v4/")));
    }
    // Removes the override, including the empty one that
    // gitServerSettingsWithoutAnyConfiguration() puts in its place.
    void cleanup() { BuildSettings::overrideForTesting(std::nullopt); }

    void projectsOnDiskAndTheirHealth()
    {
        WorkspaceServiceHarness harness;
        toolsFromTheCache(harness);
        harness.preferences.setValue(
            QStringLiteral("corvane_workspace_root"), harness.fixture.path(QStringLiteral("ws")));
        // The root is read from the preferences here, so the value has to be stored before this
        // call.
        awaitTask(harness.service->initialize());
        auto& f = harness.fixture;
        // One repository with a Git folder and one without: "mixed" counts as not yet set up
        // because of "docs".
        f.makeFolder(QStringLiteral("ws/acme/mixed/app/.git"));
        f.makeFolder(QStringLiteral("ws/acme/mixed/docs"));
        // Neither a hidden folder nor a plain file may appear among the repositories.
        f.makeFolder(QStringLiteral("ws/acme/mixed/.hidden"));
        f.makeFile(QStringLiteral("ws/acme/mixed/notes.txt"));
        f.makeFolder(QStringLiteral("ws/acme/ready/app/.git"));
        f.makeFolder(QStringLiteral("ws/acme/ready/web/.git"));
        // The project folder exists but holds nothing, which asks for setup; "missing" has no
        // folder at all and asks for a clone.
        f.makeFolder(QStringLiteral("ws/acme/empty"));
        f.makeFolder(QStringLiteral("ws/acme/gitfile/app"));
        f.makeFile(QStringLiteral("ws/acme/gitfile/app/.git")); // a worktree's ".git" file is no Git folder
        f.makeFolder(QStringLiteral("elsewhere/shared/.git"));
        f.makeLink(QStringLiteral("ws/acme/linked/shared"), QStringLiteral("elsewhere/shared"));

        // The blanks around the organization's slug must be dropped, or the projects would be
        // looked for outside "ws/acme".
        const DeveloperWorkspaceSnapshot snapshot
            = awaitTask(harness.service->loadSnapshot(organization(QStringLiteral(" acme ")),
                { project(QStringLiteral("mixed")), project(QStringLiteral("ready")), project(QStringLiteral("empty")),
                    project(QStringLiteral("missing")), project(QStringLiteral("gitfile")),
                    project(QStringLiteral("linked")) }));

        QCOMPARE(snapshot.workspaceRoot(), f.path(QStringLiteral("ws")));
        const struct {
            const char* slug;
            WorkspaceHealth health;
            QStringList repositories;
        } expected[] = {
            { "mixed", WorkspaceHealth::needsBootstrap, { "app", "docs" } },
            { "ready", WorkspaceHealth::ready, { "app", "web" } },
            { "empty", WorkspaceHealth::needsBootstrap, {} },
            { "missing", WorkspaceHealth::needsClone, {} },
            { "gitfile", WorkspaceHealth::needsBootstrap, { "app" } },
            { "linked", WorkspaceHealth::ready, { "shared" } },
        };
        for (const auto& row : expected) {
            const WorkspaceProject* found = find(snapshot, QString::fromLatin1(row.slug));
            // Names the project on failure, and leaves the test before a null pointer could be
            // used.
            QVERIFY2(found, row.slug);
            QCOMPARE(found->health(), row.health);
            QStringList repositoryNames;
            for (const WorkspaceRepository& repository : found->repositories()) {
                repositoryNames.append(repository.name());
                // The path is the project folder plus the name, also for a link: "linked" gives
                // ws/acme/linked/shared and not the link's target.
                QCOMPARE(repository.path(), found->localPath() + QLatin1Char('/') + repository.name());
            }
            // Compares the order too; the names are expected sorted.
            QCOMPARE(repositoryNames, row.repositories);
        }
        const WorkspaceProject* mixed = find(snapshot, QStringLiteral("mixed"));
        QCOMPARE(mixed->localPath(), f.path(QStringLiteral("ws/acme/mixed")));
        QCOMPARE(mixed->organizationSlug(), QStringLiteral("acme"));
        QCOMPARE(mixed->description(), QStringLiteral("about mixed"));
        QCOMPARE(mixed->id(), QStringLiteral("id-mixed"));
        QCOMPARE(mixed->gitlabGroupPath(), QStringLiteral("acme/mixed"));
        QCOMPARE(mixed->accessLevel(), std::optional<QString>(QStringLiteral("developer")));
        // Index 0 is "app" and index 1 is "docs", as the loop above has already confirmed.
        QVERIFY(mixed->repositories().at(0).hasGit());
        QVERIFY(!mixed->repositories().at(1).hasGit());
    }

    // Below "packages" the search goes down to the clone layout's package
    // folders (packages/<scope>/<category>/<name>) and never through a link;
    // a link directly in the project folder counts as a repository folder.
    void packagesFoldersAreSearched()
    {
        // The finder works on plain paths, so the fixture alone is enough and no service is
        // needed.
        corvane::testing::FakeToolFixture f;
        // A project whose workspace lies below an unrelated folder named "packages".
        const QString project = QStringLiteral("packages/ws/acme/p");
        // The next lines place Git folders one, two and three levels below "packages", and all
        // three are to be found.
        f.makeFolder(project + QStringLiteral("/packages/a/.git"));
        f.makeFolder(project + QStringLiteral("/packages/group/b/.git"));
        f.makeFolder(project + QStringLiteral("/packages/group/c/inner/.git"));
        // Deep enough, but without a Git folder it is not a repository; below "packages" that is
        // required.
        f.makeFolder(project + QStringLiteral("/packages/group/c/plain"));
        // Four levels down (group, c, deps, deeper), which is beyond the layout, so it stays
        // unfound.
        f.makeFolder(project + QStringLiteral("/packages/group/c/deps/deeper/.git"));
        // A hidden folder is not entered, even though a repository lies within reach below it.
        f.makeFolder(project + QStringLiteral("/packages/.cache/d/.git"));
        // Directly in the project folder no Git folder is needed: this one and "docs" are both
        // listed.
        f.makeFolder(project + QStringLiteral("/local-configuration"));
        f.makeFolder(project + QStringLiteral("/docs"));
        f.makeFolder(QStringLiteral("elsewhere/repository/.git"));
        // Points back at "packages" itself; following it would lead the search round in a circle.
        f.makeLink(project + QStringLiteral("/packages/loop"), project + QStringLiteral("/packages"));
        // The target is a real repository, so its absence from the result shows that links below
        // "packages" are skipped and not merely found empty.
        f.makeLink(project + QStringLiteral("/packages/linked"), QStringLiteral("elsewhere/repository"));
        f.makeLink(project + QStringLiteral("/packages/group/outside"), QStringLiteral("elsewhere"));
        f.makeLink(project + QStringLiteral("/tools"), QStringLiteral("elsewhere"));

        QStringList relative;
        // The results are made relative to the project, because the fixture's root differs from
        // run to run.
        for (const QString& folder : RepositoryFolderFinder::find(f.path(project)))
            relative.append(RepositoryFolderFinder::relativePath(folder, f.path(project)));
        QCOMPARE(relative,
            (QStringList {
                "docs", "local-configuration", "packages/a", "packages/group/b", "packages/group/c/inner", "tools" }));

        // With its own Git folder, "packages" becomes one repository, and the ones inside it are
        // no longer listed separately.
        f.makeFolder(project + QStringLiteral("/packages/.git"));
        relative.clear();
        for (const QString& folder : RepositoryFolderFinder::find(f.path(project)))
            relative.append(RepositoryFolderFinder::relativePath(folder, f.path(project)));
        QCOMPARE(relative, (QStringList { "docs", "local-configuration", "packages", "tools" }));
    }

    void workspaceRuntimePutsProjectsDirectlyBelowTheRoot()
    {
        // This root lies in the HOME of the test process, outside the fixture, so folders from
        // earlier tests have to go first.
        QDir(qEnvironmentVariable("HOME") + QStringLiteral("/workspace")).removeRecursively();
        WorkspaceServiceHarness harness(true);
        awaitTask(harness.service->initialize());
        // Makes ~/workspace the root in use and creates it; the project folder is then put below
        // it.
        awaitTask(harness.service->ensureWorkspaceDefaults());
        const QString root = harness.service->workspaceModeSuggestedRoot();
        QDir().mkpath(root + QStringLiteral("/site/app/.git"));

        const DeveloperWorkspaceSnapshot snapshot = awaitTask(
            harness.service->loadSnapshot(organization(QStringLiteral("acme")), { project(QStringLiteral("site")) }));
        QCOMPARE(snapshot.projects().size(), 1);
        // The organization's slug "acme" is not part of the path, unlike in local mode, where it
        // is ws/acme/<slug>.
        QCOMPARE(snapshot.projects().at(0).localPath(), root + QStringLiteral("/site"));
        QCOMPARE(snapshot.projects().at(0).health(), WorkspaceHealth::ready);
    }

    void projectOrder()
    {
        WorkspaceServiceHarness harness;
        toolsFromTheCache(harness);
        // The key ends with the project's id. This time has milliseconds and the next has none;
        // both forms must be readable.
        harness.preferences.setValue(
            QStringLiteral("corvane_project_last_opened_id-old-open"), QStringLiteral("2025-01-01T09:00:00.000"));
        harness.preferences.setValue(
            QStringLiteral("corvane_project_last_opened_id-new-open"), QStringLiteral("2025-02-01T09:00:00"));
        // Not a time, so the project must be treated as never opened instead of spoiling the load.
        harness.preferences.setValue(
            QStringLiteral("corvane_project_last_opened_id-bad-time"), QStringLiteral("gestern"));

        const DeveloperWorkspaceSnapshot snapshot = awaitTask(harness.service->loadSnapshot(
            organization(QStringLiteral("acme")),
            { project(QStringLiteral("bad-time"), QStringLiteral("2023-01-01T00:00:00Z"), QStringLiteral("Bad time")),
                project(QStringLiteral("zeta"), QStringLiteral("2024-05-01T00:00:00Z"), QStringLiteral("zeta")),
                project(QStringLiteral("old-open"), QStringLiteral("2020-01-01T00:00:00Z"), QStringLiteral("Old open")),
                project(QStringLiteral("alpha"), QStringLiteral("2024-05-01T00:00:00Z"), QStringLiteral("Alpha")),
                project(QStringLiteral("newest"), QStringLiteral("2024-06-01T00:00:00Z"), QStringLiteral("Newest")),
                project(
                    QStringLiteral("new-open"), QStringLiteral("2019-01-01T00:00:00Z"), QStringLiteral("New open")) }));

        // Opened projects come first, the latest opening leading, although "New open" is the
        // oldest by creation. The rest follow from the newest creation down: "Newest" from June,
        // then "Alpha" and "zeta" from the same day in May, sorted by name, and last "Bad time"
        // from 2023.
        QCOMPARE(names(snapshot.projects()),
            (QStringList { "New open", "Old open", "Newest", "Alpha", "zeta", "Bad time" }));
        // The stored text names no time zone and is read as local time.
        QCOMPARE(snapshot.projects().at(0).lastOpenedAt(),
            std::optional<QDateTime>(QDateTime(QDate(2025, 2, 1), QTime(9, 0))));
        QVERIFY(!snapshot.projects().at(5).lastOpenedAt());
    }

    void noOrganizationMeansNoProjects_data()
    {
        QTest::addColumn<QString>("organizationSlug");
        // A null string, for which organization() returns no organization; the other rows do have
        // one, but with a slug that cannot serve as a folder name.
        QTest::newRow("none") << QString();
        QTest::newRow("blank") << QStringLiteral("   ");
        QTest::newRow("parent folder") << QStringLiteral("..");
        // Starts with an ordinary name, so looking only at the beginning of the slug would let it
        // through.
        QTest::newRow("nested path") << QStringLiteral("acme/../../etc");
    }
    void noOrganizationMeansNoProjects()
    {
        QFETCH(QString, organizationSlug);
        WorkspaceServiceHarness harness;
        // One cached tool shows that the tools are loaded even when there are no projects.
        harness.preferences.setValue(QStringLiteral("corvane_tool_status_cache"),
            cacheJson(QStringLiteral("1.4.0"), { tool(QStringLiteral("git")) }));
        const DeveloperWorkspaceSnapshot snapshot = awaitTask(
            harness.service->loadSnapshot(organization(organizationSlug), { project(QStringLiteral("site")) }));
        QVERIFY(snapshot.projects().isEmpty());
        QCOMPARE(snapshot.tools().size(), 1);
        // The projects are dropped before the backend is asked about them, not merely hidden from
        // the result.
        QVERIFY(harness.backend->fetchedProjects.isEmpty());
    }

    // Slugs come from the backend: one that would put the project folder
    // outside the workspace root leaves the project out.
    void unsafeProjectSlugsAreLeftOut()
    {
        WorkspaceServiceHarness harness;
        toolsFromTheCache(harness);
        harness.preferences.setValue(
            QStringLiteral("corvane_workspace_root"), harness.fixture.path(QStringLiteral("ws")));
        awaitTask(harness.service->initialize());
        // Parent folders, a backslash, the folder itself and an empty slug each drop only their
        // own project; "fine" has to remain.
        const DeveloperWorkspaceSnapshot snapshot
            = awaitTask(harness.service->loadSnapshot(organization(QStringLiteral("acme")),
                { project(QStringLiteral("..")), project(QStringLiteral("../../home")), project(QStringLiteral("a\\b")),
                    project(QStringLiteral(".")), project(QString()), project(QStringLiteral("fine")) }));
        QCOMPARE(names(snapshot.projects()), QStringList { "fine" });
        // Checks the folder as well as the name: the path must stay below the organization's
        // folder.
        for (const WorkspaceProject& p : snapshot.projects())
            QVERIFY(p.localPath().startsWith(harness.fixture.path(QStringLiteral("ws/acme/"))));
    }

    void componentsComeFromTheCloneList()
    {
        WorkspaceServiceHarness harness;
        toolsFromTheCache(harness);
        // Three repositories, of which the two with the source "component" become components and
        // "wiki" does not. "app" has neither type nor stack and still counts.
        harness.backend->cloneLists.insert(QStringLiteral("id-shop"),
            QJsonObject { { QStringLiteral("repositories"),
                QJsonArray { QJsonObject { { QStringLiteral("name"), QStringLiteral("api") },
                                 { QStringLiteral("source"), QStringLiteral("component") },
                                 { QStringLiteral("componentType"), QStringLiteral("backend") },
                                 { QStringLiteral("techStack"), QStringLiteral("nestjs") } },
                    QJsonObject { { QStringLiteral("name"), QStringLiteral("wiki") },
                        { QStringLiteral("source"), QStringLiteral("extra") } },
                    QJsonObject { { QStringLiteral("name"), QStringLiteral("app") },
                        { QStringLiteral("source"), QStringLiteral("component") } } } } });
        // The request for this project fails; the load must go on and show the project without
        // components.
        harness.backend->failingProjects.insert(QStringLiteral("id-broken"));

        const DeveloperWorkspaceSnapshot snapshot = awaitTask(harness.service->loadSnapshot(
            organization(QStringLiteral("acme")),
            { project(QStringLiteral("shop")), project(QStringLiteral("broken")), project(QStringLiteral("plain")) }));

        const WorkspaceProject* shop = find(snapshot, QStringLiteral("shop"));
        QCOMPARE(shop->components().size(), 2);
        QCOMPARE(shop->components().at(0).name(), QStringLiteral("api"));
        QCOMPARE(shop->components().at(0).componentType(), std::optional<QString>(QStringLiteral("backend")));
        QCOMPARE(shop->components().at(0).techStack(), std::optional<QString>(QStringLiteral("nestjs")));
        QCOMPARE(shop->components().at(1).name(), QStringLiteral("app"));
        QVERIFY(find(snapshot, QStringLiteral("broken"))->components().isEmpty());
        // Every project asks the backend once, all at the same time.
        QCOMPARE(harness.backend->fetchedProjects.size(), 3);
        // The peak of three shows that the requests overlapped; one after another, it would have
        // been one.
        QCOMPARE(harness.backend->maxInFlight, 3);
    }

    void projectReadsDoNotWaitForTheGitServerSettings()
    {
        // The project reads and the Git server settings request do not depend
        // on each other: all are in flight before the settings answer comes.
        WorkspaceServiceHarness harness;
        // Cached tools keep the inspection of the catalogue out of this test.
        harness.preferences.setValue(QStringLiteral("corvane_tool_status_cache"),
            cacheJson(QStringLiteral("1.4.0"), { tool(QStringLiteral("brew")), tool(QStringLiteral("asdf")) }));
        AnswerGate held;
        // The handler waits at the gate, so the settings answer comes only when the test opens it.
        harness.server.route(
            "GET", configPath, [&held](corvane::net::HttpRequest) -> QCoro::Task<corvane::net::HttpResponse> {
                co_await held.wait();
                corvane::net::HttpResponse response;
                response.status = 200;
                response.headers = { { "Content-Type", "application/json" } };
                response.body = R"({"webOrigin":"https://git.acme.test","apiBaseUrl":"https://git.acme.test/api/v4"})";
                co_return response;
            });
        // The settings request does not give up before the wait below does.
        harness.service->setGitlabConfigTimeLimitForTesting(std::chrono::minutes(2));
        // The task starts running with the call and is kept in a variable, so the test can look at
        // the requests before it waits for the result.
        QCoro::Task<DeveloperWorkspaceSnapshot> load
            = harness.service->loadSnapshot(organization(QStringLiteral("acme")),
                { project(QStringLiteral("shop")), project(QStringLiteral("blog")), project(QStringLiteral("wiki")) });
        // Runs the event loop until the settings request has arrived at the gate.
        QTRY_COMPARE(held.waiting(), 1);
        QTRY_COMPARE(harness.backend->fetchedProjects.size(), 3);
        // Still waiting: the three project reads arrived while the settings were unanswered.
        QCOMPARE(held.waiting(), 1);

        // The load itself still ends only with the settings and the projects.
        held.open();
        // A task can only be moved, and after this the variable holds nothing to wait for.
        const DeveloperWorkspaceSnapshot snapshot = awaitTask(std::move(load));
        QCOMPARE(snapshot.projects().size(), 3);
        QCOMPARE(harness.service->gitlabPublicConfig().webOrigin(), QStringLiteral("https://git.acme.test"));
    }

    void toolsOfTheSnapshot()
    {
        {
            WorkspaceServiceHarness harness;
            // Four entries, two usable: the one without an executable and the bare string are
            // dropped, the others keep their order.
            harness.preferences.setValue(QStringLiteral("corvane_tool_status_cache"),
                cacheJson(QStringLiteral("1.4.0"),
                    { tool(QStringLiteral("brew")), QJsonObject { { QStringLiteral("name"), QStringLiteral("x") } },
                        QStringLiteral("junk"), tool(QStringLiteral("git")) }));
            const DeveloperWorkspaceSnapshot snapshot = awaitTask(harness.service->loadSnapshot(std::nullopt, {}));
            QCOMPARE(snapshot.tools().size(), 2);
            QCOMPARE(snapshot.tools().at(0).executable(), QStringLiteral("brew"));
            QVERIFY(snapshot.toolByExecutable(QStringLiteral("git")));

            // A snapshot that hands its tools on keeps them, whatever the cache says.
            const DeveloperWorkspaceSnapshot reused = awaitTask(harness.service->loadSnapshot(std::nullopt, {},
                { std::nullopt,
                    DeveloperWorkspaceSnapshot(
                        QStringLiteral("/x"), { DeveloperToolStatus::fromJson(tool(QStringLiteral("cv"))) }, {}) }));
            QCOMPARE(reused.tools().size(), 1);
            QCOMPARE(reused.tools().at(0).executable(), QStringLiteral("cv"));
        }
        // The four reasons to refuse a cache: another app version, no tools, no usable entry, and
        // text that is not JSON.
        const QString rejected[] = {
            cacheJson(QStringLiteral("1.4.1"), { tool(QStringLiteral("git")) }),
            cacheJson(QStringLiteral("1.4.0"), {}),
            cacheJson(QStringLiteral("1.4.0"), { QJsonObject { { QStringLiteral("executable"), 3 } } }),
            QStringLiteral("{not json"),
        };
        // A cache that is not used means a fresh inspection of the catalogue:
        // some hundred lookups of child processes, which a loaded machine
        // runs slowly; it gets the test's usual patience for a condition.
        for (const QString& cache : rejected) {
            WorkspaceServiceHarness harness;
            harness.preferences.setValue(QStringLiteral("corvane_tool_status_cache"), cache);
            // A size of 27 means a fresh inspection; a cache taken by mistake would give at most
            // one tool.
            QCOMPARE(awaitTask(harness.service->loadSnapshot(std::nullopt, {}),
                         std::chrono::milliseconds(corvane::testing::conditionWaitMs))
                         .tools()
                         .size(),
                27);
        }
    }

    void gitServerSettingsFromTheBackend()
    {
        WorkspaceServiceHarness harness;
        // The blanks around the web origin are there to be trimmed.
        answer(harness.server, 200,
            "{\"webOrigin\":\" https://git.acme.test \",\"apiBaseUrl\":\"https://git.acme.test/api/v4\"}");

        // The load already fetches the settings, so the next call has to return the kept ones; the
        // count of one request below proves it.
        awaitTask(harness.service->loadSnapshot(std::nullopt, {}));
        const GitlabPublicConfig config = awaitTask(harness.service->ensureGitlabPublicConfigLoaded());
        QCOMPARE(config.webOrigin(), QStringLiteral("https://git.acme.test"));
        QCOMPARE(harness.service->gitlabPublicConfig().apiBaseUrl(), QStringLiteral("https://git.acme.test/api/v4"));
        QCOMPARE(int(harness.server.requests("*", configPath).size()), 1);
        const corvane::net::HttpRequest request = harness.server.requests().at(0);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        // The request carries no login, even though it goes through the backend client.
        QVERIFY(request.header("authorization").isEmpty());
    }

    void gitServerSettingsFallBackToTheBuildSetting_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The first two rows fail by status; the others answer 200 with a body that cannot be
        // used.
        QTest::newRow("server error") << 500 << QByteArray("{\"message\":\"boom\"}");
        QTest::newRow("not found") << 404 << QByteArray();
        QTest::newRow("no JSON") << 200 << QByteArray("<html>");
        QTest::newRow("JSON array") << 200 << QByteArray("[]");
        // Half an answer is not combined with the build setting: the web origin given here must
        // not show up in the result.
        QTest::newRow("incomplete") << 200 << QByteArray("{\"webOrigin\":\"https://git.acme.test\"}");
        QTest::newRow("wrong kind") << 200 << QByteArray("{\"webOrigin\":1,\"apiBaseUrl\":2}");
    }
    void gitServerSettingsFallBackToTheBuildSetting()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        WorkspaceServiceHarness harness;
        answer(harness.server, status, body);

        const GitlabPublicConfig config = awaitTask(harness.service->ensureGitlabPublicConfigLoaded());
        QCOMPARE(config.webOrigin(), QStringLiteral("https://git.example.test"));
        QCOMPARE(config.apiBaseUrl(), QStringLiteral("https://git.example.test/api/v4"));
        // The fallback is kept for the rest of the process.
        answer(harness.server, 200, "{\"webOrigin\":\"https://a.test\",\"apiBaseUrl\":\"https://a.test/api\"}");
        // The backend would now give a usable answer under another name, so a second request would
        // be seen in the web origin as well as in the count.
        awaitTask(harness.service->loadSnapshot(std::nullopt, {}));
        QCOMPARE(awaitTask(harness.service->ensureGitlabPublicConfigLoaded()).webOrigin(),
            QStringLiteral("https://git.example.test"));
        QCOMPARE(int(harness.server.requests("*", configPath).size()), 1);
    }

    void gitServerSettingsRequestHasATimeLimit()
    {
        WorkspaceServiceHarness harness;
        AnswerGate held;
        harness.server.route(
            "GET", configPath, [&held](corvane::net::HttpRequest) -> QCoro::Task<corvane::net::HttpResponse> {
                co_await held.wait();
                co_return corvane::net::HttpResponse {};
            });
        // Short enough to end the load long before the wait of 15 seconds below.
        harness.service->setGitlabConfigTimeLimitForTesting(std::chrono::milliseconds(300));

        // The load ends while the answer is still held: its own limit ended
        // the request (the backend client's 20 s deadline lies beyond this
        // wait's limit).
        const DeveloperWorkspaceSnapshot snapshot
            = awaitTask(harness.service->loadSnapshot(std::nullopt, {}), std::chrono::seconds(15));
        // The request did reach the server and is still unanswered, so the time limit and not a
        // reply ended it.
        QCOMPARE(held.waiting(), 1);
        QCOMPARE(snapshot.workspaceRoot(), harness.service->suggestedWorkspaceRoot());
        QCOMPARE(harness.service->gitlabPublicConfig().webOrigin(), QStringLiteral("https://git.example.test"));
        // The held answer goes to a request the service has given up.
        held.open();
        // Runs the event loop so that the handler can finish while the gate and the harness it
        // uses still exist.
        QTest::qWait(20);
    }

    void gitServerSettingsWithoutAnyConfiguration()
    {
        // Replaces the setting from init() with an empty one, so a failed request has nothing to
        // fall back on.
        BuildSettings::overrideForTesting(BuildSettings());
        WorkspaceServiceHarness harness;
        answer(harness.server, 503, {});

        // Reports the failure as an invalid configuration, whereas the plain getter in the next
        // line throws.
        QVERIFY(!awaitTask(harness.service->ensureGitlabPublicConfigLoaded()).isValid());
        QVERIFY_THROWS_EXCEPTION(corvane::core::StateError, harness.service->gitlabPublicConfig());
        // Nothing was kept: the backend is asked again, and its answer kept.
        answer(harness.server, 200, "{\"webOrigin\":\"https://a.test\",\"apiBaseUrl\":\"https://a.test/api\"}");
        QCOMPARE(
            awaitTask(harness.service->ensureGitlabPublicConfigLoaded()).webOrigin(), QStringLiteral("https://a.test"));
        // One request for the failure and one for the answer; with a build setting to fall back
        // on, there is only the first.
        QCOMPARE(int(harness.server.requests("*", configPath).size()), 2);
    }
};

CORVANE_TEST_MAIN(TestWorkspaceSnapshot)
#include "tst_workspace_snapshot.moc"
