#include "core/app_exception.h"
#include "core/build_settings.h"
#include "core/json_format_error.h"
#include "core/ordered_json_object.h"
#include "support/test_environment.h"
#include "workspace/models/developer_tool_status.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/gitlab_public_config.h"
#include "workspace/models/native_app_git_token_result.h"
#include "workspace/models/project_access.h"
#include "workspace/models/project_clone_repositories_payload.h"
#include "workspace/models/project_launch_tool_option.h"
#include "workspace/models/project_recency.h"
#include "workspace/models/workspace_project_gitlab_urls.h"

#include <QJsonDocument>
#include <QtTest>

using namespace corvane::workspace;
using corvane::core::BuildSettings;

namespace {

// Ends the whole run on broken test data. Several tests call this inside an expression that must
// throw, and a typing error there must not pass for the JsonFormatError they expect.
QJsonObject parse(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // An array parses without an error but is no object, hence the second condition.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad JSON in test data: %s", text.constData());
    return document.object();
}

// Sets all thirteen fields to something other than their defaults, for example installEnabled to
// false where the default is true. A field lost in reading then changes the text written
// afterwards. The texts also hold quotes, a line break and characters outside ASCII, so that
// escaping is covered.
DeveloperToolStatus fullStatus()
{
    return DeveloperToolStatus({
        .name = QStringLiteral("Corvane CLI"),
        .executable = QStringLiteral("cv"),
        .category = DeveloperToolCategory::asdfPlugin,
        .installLabel = QStringLiteral("cv CLI installieren"),
        .installed = true,
        .versionLabel = QStringLiteral("1.4.0-23"),
        .installHint = QStringLiteral("Startet lokale Dev-Server \"cv\" – ü"),
        .required = true,
        .installEnabled = false,
        .executablePath = QStringLiteral("/usr/local/bin/cv"),
        .infoText = QStringLiteral("Zeile 1\nZeile 2"),
        .needsAttention = true,
        .metadata = { { QStringLiteral("cv_update"), QStringLiteral("true") },
            { QStringLiteral("cv_local_version"), QStringLiteral("1.4.0") } },
    });
}

// Fills just the fields the link and clone tests need. Without the last argument the project has
// no access level, which is not the same as an empty one.
WorkspaceProject project(const QString& id, const QString& groupPath, std::optional<QString> accessLevel = {})
{
    return WorkspaceProject({ .id = id, .accessLevel = std::move(accessLevel), .gitlabGroupPath = groupPath });
}

} // namespace

class TestWorkspaceModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this after each test function and each data row, also after a failed one, so
    // overridden settings do not reach the next test.
    void cleanup() { BuildSettings::overrideForTesting(std::nullopt); }

    // The order of the members is part of the format. A QJsonObject would sort its keys by name,
    // which is why the status writes an ordered object instead.
    void toolStatusWritesMembersInStoredOrder()
    {
        QCOMPARE(fullStatus().toJson().keys(),
            (QStringList { "name", "executable", "category", "installLabel", "installed", "versionLabel", "installHint",
                "required", "installEnabled", "executablePath", "infoText", "needsAttention", "metadata" }));
        // The first toJson gives the ordered object, the second its bytes. Ten members are written
        // here: the path and the info text are absent and the metadata is empty, so these three
        // are left out, not written as null or {}.
        QCOMPARE(DeveloperToolStatus({ .name = QStringLiteral("Git"), .executable = QStringLiteral("git") })
                     .toJson()
                     .toJson(),
            QByteArray("{\"name\":\"Git\",\"executable\":\"git\",\"category\":\"system\",\"installLabel\":\"\","
                       "\"installed\":false,\"versionLabel\":\"\",\"installHint\":\"\",\"required\":false,"
                       "\"installEnabled\":true,\"needsAttention\":false}"));
    }

    void toolStatusRoundTrip_data()
    {
        QTest::addColumn<DeveloperToolStatus>("status");
        QTest::newRow("every field") << fullStatus();
        QTest::newRow("defaults") << DeveloperToolStatus();
        QTest::newRow("path without info") << DeveloperToolStatus(
            { .executable = QStringLiteral("git"), .executablePath = QStringLiteral("/usr/bin/git") });
        // Both optionals hold a null QString, so they are present but empty. They must come back
        // as present; a reader that turned empty text into an absent value would fail here.
        QTest::newRow("empty texts kept apart from absent")
            << DeveloperToolStatus({ .executablePath = QString(), .infoText = QString() });
    }
    // Writes, reads and writes again. The text comparison covers the plain members, and the
    // getters are compared as well because a value dropped by the writer would be missing from
    // both texts alike.
    void toolStatusRoundTrip()
    {
        QFETCH(DeveloperToolStatus, status);
        const QByteArray written = status.toJson().toJson();
        // parse gives a QJsonObject with its keys sorted, so the stored order in the second text
        // comes from the writer and not from the input.
        const DeveloperToolStatus read = DeveloperToolStatus::fromJson(parse(written));
        QCOMPARE(read.toJson().toJson(), written);
        QCOMPARE(read.executablePath(), status.executablePath());
        QCOMPARE(read.infoText(), status.infoText());
        QCOMPARE(read.metadata(), status.metadata());
        QCOMPARE(read.category(), status.category());
    }

    // An empty expected text can mark failure because a status that was read always writes at
    // least its ten fixed members.
    void toolStatusReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expectedJson"); // empty: the read must fail
        // An unknown category name falls back to system, so data with a newer category can still
        // be read. A category that is not text at all fails, as a row further down shows.
        QTest::newRow("unknown category alone gives defaults")
            << QByteArray("{\"category\":\"spaceship\"}")
            << QString::fromUtf8(
                   "{\"name\":\"\",\"executable\":\"\",\"category\":\"system\",\"installLabel\":\"\",\"installed\":"
                   "false,"
                   "\"versionLabel\":\"\",\"installHint\":\"\",\"required\":false,\"installEnabled\":true,"
                   "\"needsAttention\":false}");
        // Metadata holds texts only, so other kinds are converted: 3 becomes "3", 1.5 "1.5", true
        // "true", null "null", and an object its compact JSON. Null is kept here, unlike a null
        // member of the status itself. The keys come out sorted, b f n o s z, not in input order.
        QTest::newRow("metadata values in text form")
            << QByteArray("{\"executable\":\"x\",\"metadata\":{\"n\":3,\"f\":1.5,\"b\":true,\"z\":null,\"s\":\"t\","
                          "\"o\":{\"k\":[1]}}}")
            << QString::fromUtf8(
                   "{\"name\":\"\",\"executable\":\"x\",\"category\":\"system\",\"installLabel\":\"\",\"installed\":"
                   "false,"
                   "\"versionLabel\":\"\",\"installHint\":\"\",\"required\":false,\"installEnabled\":true,"
                   "\"needsAttention\":false,\"metadata\":{\"b\":\"true\",\"f\":\"1.5\",\"n\":\"3\",\"o\":\"{\\\"k\\\":"
                   "[1]}\","
                   "\"s\":\"t\",\"z\":\"null\"}}");
        // Metadata of the wrong kind is dropped without failing, in contrast to the members in the
        // rows below.
        QTest::newRow("metadata that is no object reads as none")
            << QByteArray("{\"executable\":\"x\",\"metadata\":[\"a\"]}")
            << QString::fromUtf8(
                   "{\"name\":\"\",\"executable\":\"x\",\"category\":\"system\",\"installLabel\":\"\",\"installed\":"
                   "false,"
                   "\"versionLabel\":\"\",\"installHint\":\"\",\"required\":false,\"installEnabled\":true,"
                   "\"needsAttention\":false}");
        // Null gives the default of the member, not a zero value: installEnabled becomes true, and
        // infoText is absent and so not written.
        QTest::newRow("null members read as absent")
            << QByteArray("{\"name\":null,\"installEnabled\":null,\"infoText\":null}")
            << QString::fromUtf8(
                   "{\"name\":\"\",\"executable\":\"\",\"category\":\"system\",\"installLabel\":\"\",\"installed\":"
                   "false,"
                   "\"versionLabel\":\"\",\"installHint\":\"\",\"required\":false,\"installEnabled\":true,"
                   "\"needsAttention\":false}");
        // From here on the rows must fail. Values are not converted, so the text "true" is no
        // boolean.
        QTest::newRow("text where a boolean belongs") << QByteArray("{\"installed\":\"true\"}") << QString();
        QTest::newRow("number where a text belongs") << QByteArray("{\"name\":5}") << QString();
        QTest::newRow("number as category") << QByteArray("{\"category\":2}") << QString();
        QTest::newRow("boolean as path") << QByteArray("{\"executablePath\":false}") << QString();
        QTest::newRow("object as install flag") << QByteArray("{\"installEnabled\":{}}") << QString();
    }
    void toolStatusReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expectedJson);
        // A row with no expected text ends here, since there is no status to compare.
        if (expectedJson.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(corvane::core::JsonFormatError, DeveloperToolStatus::fromJson(parse(json)));
            return;
        }
        // Compared as text, which checks defaults, left out members and their order in one step.
        QCOMPARE(QString::fromUtf8(DeveloperToolStatus::fromJson(parse(json)).toJson().toJson()), expectedJson);
    }

    // Two metadata keys announce an update, and just with the exact lower-case text "true". Since
    // metadata values are texts, "TRUE" is simply another value.
    void hasUpdateAvailable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("cv update") << "cv_update"
                                   << "true" << true;
        QTest::newRow("extension update") << "extension_update"
                                          << "true" << true;
        QTest::newRow("upper case is no update") << "cv_update"
                                                 << "TRUE" << false;
        QTest::newRow("false") << "extension_update"
                               << "false" << false;
        QTest::newRow("other key") << "update"
                                   << "true" << false;
    }
    void hasUpdateAvailable()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, expected);
        QCOMPARE(DeveloperToolStatus({ .metadata = { { key, value } } }).hasUpdateAvailable(), expected);
    }

    // Two tools share the executable "git" to show that the first in list order is found. The
    // comparison is case-sensitive, so "Git" finds nothing and the answer must be tested before it
    // is dereferenced.
    void snapshotFindsFirstToolByExactId()
    {
        const DeveloperWorkspaceSnapshot snapshot(QStringLiteral("/w"),
            { DeveloperToolStatus({ .name = QStringLiteral("first"), .executable = QStringLiteral("git") }),
                DeveloperToolStatus({ .name = QStringLiteral("second"), .executable = QStringLiteral("git") }) },
            {});
        QCOMPARE(snapshot.toolByExecutable(QStringLiteral("git"))->name(), QStringLiteral("first"));
        QVERIFY(!snapshot.toolByExecutable(QStringLiteral("Git")));
    }

    void nativeAppGitTokenResult_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("patName");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("token"); // "<none>" for no token
        // An empty object is a valid answer: the action falls back to "unchanged" and the token is
        // absent.
        QTest::newRow("defaults") << QByteArray("{}") << false << ""
                                  << "unchanged"
                                  << "<none>";
        // Blanks around the name and the token are kept. Trimming here would change a token, so
        // this type differs from the GitLab settings and the clone answer, which trim.
        QTest::newRow("untrimmed values")
            << QByteArray("{\"patName\":\" pat \",\"patExists\":true,\"action\":\"created\",\"token\":\" t0k \"}")
            << false << " pat "
            << "created"
            << " t0k ";
        // The last three columns have no meaning in a failing row; they are filled because each
        // row needs a value for each column.
        QTest::newRow("patExists of the wrong kind") << QByteArray("{\"patExists\":\"yes\"}") << true << ""
                                                     << ""
                                                     << "";
        QTest::newRow("token of the wrong kind") << QByteArray("{\"token\":42}") << true << ""
                                                 << ""
                                                 << "";
    }
    void nativeAppGitTokenResult()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        // Leaves before the other columns are fetched, since no result exists in this case.
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(corvane::core::JsonFormatError, NativeAppGitTokenResult::fromJson(parse(json)));
            return;
        }
        QFETCH(QString, patName);
        QFETCH(QString, action);
        QFETCH(QString, token);
        const NativeAppGitTokenResult result = NativeAppGitTokenResult::fromJson(parse(json));
        QCOMPARE(result.patName(), patName);
        QCOMPARE(result.action(), action);
        // The mark keeps an absent token apart from an empty one, which would otherwise both show
        // as empty text.
        QCOMPARE(result.token().value_or(QStringLiteral("<none>")), token);
    }

    // Both addresses are trimmed: the first has blanks on both sides, the second one at its end. A
    // missing address still reads and gives a config that is not valid, while an address of the
    // wrong kind throws. Callers therefore have to ask isValid even when reading succeeded.
    void gitlabPublicConfigFromJson()
    {
        const GitlabPublicConfig config = GitlabPublicConfig::fromJson(parse(
            "{\"webOrigin\":\" https://git.example.test \",\"apiBaseUrl\":\"https://git.example.test/api/v4 \"}"));
        QCOMPARE(config.webOrigin(), QStringLiteral("https://git.example.test"));
        QCOMPARE(config.apiBaseUrl(), QStringLiteral("https://git.example.test/api/v4"));
        QVERIFY(config.isValid());
        QVERIFY(!GitlabPublicConfig::fromJson(parse("{\"webOrigin\":\"https://git.example.test\"}")).isValid());
        QVERIFY_THROWS_EXCEPTION(
            corvane::core::JsonFormatError, GitlabPublicConfig::fromJson(parse("{\"apiBaseUrl\":1}")));
    }

    void gitlabPublicConfigFromEnv_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("webOrigin");
        QTest::addColumn<QString>("apiBaseUrl");
        // The closing slash goes first, which leaves the API address ending in /api/v4. Taking off
        // that suffix then gives the web origin.
        QTest::newRow("api suffix and one slash") << "https://git.example.test/api/v4/"
                                                  << "https://git.example.test"
                                                  << "https://git.example.test/api/v4";
        // Without the suffix both addresses are the same; /api/v4 is not added to the API address.
        QTest::newRow("no api suffix") << "https://git.example.test/gitlab"
                                       << "https://git.example.test/gitlab"
                                       << "https://git.example.test/gitlab";
    }
    void gitlabPublicConfigFromEnv()
    {
        QFETCH(QString, setting);
        QFETCH(QString, webOrigin);
        QFETCH(QString, apiBaseUrl);
        // Must come before fromEnv, which reads the settings when called. The override is taken
        // back in cleanup.
        BuildSettings::overrideForTesting(BuildSettings().set(BuildSettings::gitApiBaseUrl, setting));
        const GitlabPublicConfig config = GitlabPublicConfig::fromEnv();
        QCOMPARE(config.webOrigin(), webOrigin);
        QCOMPARE(config.apiBaseUrl(), apiBaseUrl);
    }

    // The text "not-configured" counts as no setting. The failure is a StateError and not a
    // JsonFormatError, because no JSON is read here.
    void gitlabPublicConfigFromEnvNeedsTheSetting()
    {
        BuildSettings::overrideForTesting(
            BuildSettings().set(BuildSettings::gitApiBaseUrl, QStringLiteral("not-configured")));
        QVERIFY_THROWS_EXCEPTION(corvane::core::StateError, GitlabPublicConfig::fromEnv());
    }

    void cloneRepositoriesPayload_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("groupPath");
        QTest::addColumn<QStringList>("names");
        // A list of the wrong kind reads as an empty list and does not fail.
        QTest::newRow("repositories as an object")
            << QByteArray("{\"repositories\":{\"name\":\"a\"}}") << false << "" << QStringList {};
        QTest::newRow("absent list, trimmed group")
            << QByteArray("{\"gitlabGroupPath\":\" org/p \"}") << false << "org/p" << QStringList {};
        // Traced through: " b " is trimmed to b, the blank name is dropped, 3 is no object,
        // {"source":"x"} has no name, and a stays. The result is b, a, which also shows that the
        // names are not sorted.
        QTest::newRow("blank names and non-objects dropped, order kept") << QByteArray(
            "{\"repositories\":[{\"name\":\" b \"},{\"name\":\"  \"},3,{\"source\":\"x\"},{\"name\":\"a\"}]}")
                                                                         << false << "" << QStringList { "b", "a" };
        // Fails although this test never looks at the project id, so the reader checks the kind of
        // members even where a caller has no use for them.
        QTest::newRow("ids are checked") << QByteArray("{\"projectId\":7}") << true << "" << QStringList {};
        // The line between dropping and failing: an entry that is no object is skipped, but an
        // object with a member of the wrong kind makes the whole answer fail, even though its name
        // is good.
        QTest::newRow("entry of the wrong kind fails the answer")
            << QByteArray("{\"repositories\":[{\"name\":\"a\",\"techStack\":[\"dart\"]}]}") << true << ""
            << QStringList {};
    }
    void cloneRepositoriesPayload()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(
                corvane::core::JsonFormatError, ProjectCloneRepositoriesPayload::fromJson(parse(json)));
            return;
        }
        QFETCH(QString, groupPath);
        QFETCH(QStringList, names);
        const ProjectCloneRepositoriesPayload payload = ProjectCloneRepositoriesPayload::fromJson(parse(json));
        QCOMPARE(payload.gitlabGroupPath(), groupPath);
        // Collected in list order, so the comparison covers the order as well as the names.
        QStringList read;
        for (const ProjectCloneRepository& repository : payload.repositories())
            read.append(repository.name());
        QCOMPARE(read, names);
    }

    // Texts are trimmed while reading, and absence is kept apart from emptiness. A gitlabPath of
    // two blanks becomes a present, empty text, whereas techStack and readAccessScope, which the
    // JSON does not name, stay absent.
    void cloneRepositoryFields()
    {
        const ProjectCloneRepository repository = ProjectCloneRepository::fromJson(parse(
            "{\"name\":\" api \",\"source\":\" component \",\"gitlabPath\":\"  \",\"componentType\":\" backend \"}"));
        QCOMPARE(repository.name(), QStringLiteral("api"));
        // The source was " component ", so it is compared after trimming. The case must match
        // exactly, as the last line of this test shows with "Component".
        QVERIFY(repository.isComponent());
        QCOMPARE(repository.gitlabPath(), std::optional<QString>(QString()));
        QCOMPARE(repository.componentType(), std::optional<QString>(QStringLiteral("backend")));
        QCOMPARE(repository.techStack(), std::nullopt);
        QCOMPARE(repository.readAccessScope(), std::nullopt);
        QVERIFY(!ProjectCloneRepository::fromJson(parse("{\"source\":\"Component\"}")).isComponent());
    }

    void gitlabRepositoryPath_data()
    {
        QTest::addColumn<QString>("gitlabPath"); // "<none>" for absent
        QTest::addColumn<QString>("groupPath");
        QTest::addColumn<QString>("expected");
        // The repository's own path is trimmed and used whole; the group path is not put in front
        // of it.
        QTest::newRow("own path wins") << " org/x/api "
                                       << "org/p"
                                       << "org/x/api";
        // A blank path counts as none, so the group and the name are joined: org/p and api give
        // org/p/api.
        QTest::newRow("group and name") << "  "
                                        << " org/p "
                                        << "org/p/api";
        QTest::newRow("absent path") << "<none>"
                                     << "org/p"
                                     << "org/p/api";
        // With no group either, the name stands alone, without a leading slash.
        QTest::newRow("bare name") << " "
                                   << "  "
                                   << "api";
    }
    // The repository is built directly and not from JSON, so its path still has its blanks. The
    // expected results therefore do not rely on fromJson having trimmed it.
    void gitlabRepositoryPath()
    {
        QFETCH(QString, gitlabPath);
        QFETCH(QString, groupPath);
        QFETCH(QString, expected);
        const ProjectCloneRepository repository({
            .name = QStringLiteral("api"),
            .gitlabPath = gitlabPath == QLatin1String("<none>") ? std::nullopt : std::optional(gitlabPath),
        });
        QCOMPARE(repository.gitlabRepositoryPath(groupPath), expected);
    }

    // Groups follow calendar days, not hours, and the rows sit on the limits. Counted from 31
    // March 2024, 7 days ago is 24 March, 8 is 23 March, 30 is 1 March and 31 is 29 February, as
    // 2024 is a leap year.
    void projectRecencyGroup_data()
    {
        QTest::addColumn<QDateTime>("openedAt"); // invalid: never opened
        QTest::addColumn<ProjectRecencyGroup>("expected");
        const QDate today(2024, 3, 31); // clocks changed the night before (Europe)
        QTest::newRow("never") << QDateTime() << ProjectRecencyGroup::notOpened;
        QTest::newRow("earlier today") << QDateTime(today, QTime(0, 1)) << ProjectRecencyGroup::today;
        // A time ahead of today, as from a clock that was wrong, joins today's group and does not
        // fall through to an older one.
        QTest::newRow("in the future") << QDateTime(today.addDays(3), QTime(9, 0)) << ProjectRecencyGroup::today;
        // Just one minute before today begins, yet it is no longer today, because the date
        // differs.
        QTest::newRow("yesterday 23:59") << QDateTime(today.addDays(-1), QTime(23, 59))
                                         << ProjectRecencyGroup::last7Days;
        QTest::newRow("7 days ago") << QDateTime(today.addDays(-7), QTime(12, 0)) << ProjectRecencyGroup::last7Days;
        QTest::newRow("8 days ago") << QDateTime(today.addDays(-8), QTime(12, 0)) << ProjectRecencyGroup::last30Days;
        QTest::newRow("30 days ago") << QDateTime(today.addDays(-30), QTime(0, 0)) << ProjectRecencyGroup::last30Days;
        // Less than a day and a minute separates this from the row above, but 31 calendar days put
        // it in the last group.
        QTest::newRow("31 days ago") << QDateTime(today.addDays(-31), QTime(23, 59)) << ProjectRecencyGroup::older;
    }
    void projectRecencyGroup()
    {
        QFETCH(QDateTime, openedAt);
        QFETCH(ProjectRecencyGroup, expected);
        // An invalid QDateTime in the table stands for a project that was never opened, as the
        // function takes an optional.
        const std::optional<QDateTime> lastOpened = openedAt.isValid() ? std::optional(openedAt) : std::nullopt;
        // The full name is needed: inside this class the plain one would find the test function.
        // The current day is passed in, so the result does not depend on when the test runs.
        QCOMPARE(corvane::workspace::projectRecencyGroup(lastOpened, QDate(2024, 3, 31)), expected);
    }

    void projectRecencyGroupAcrossAClockChange()
    {
        // Berlin moved its clocks forward in the night to 31 March 2024: the
        // day before still counts as one calendar day ago.
        const QByteArray previous = qgetenv("TZ");
        // A QDateTime built without a zone means local time, so the zone has to be set before the
        // next line.
        qputenv("TZ", "Europe/Berlin");
        const QDateTime yesterdayNoon(QDate(2024, 3, 30), QTime(12, 0));
        QCOMPARE(
            corvane::workspace::projectRecencyGroup(yesterdayNoon, QDate(2024, 3, 31)), ProjectRecencyGroup::last7Days);
        // The same moment given in UTC, 11:00 on 30 March, must fall into the same group.
        QCOMPARE(corvane::workspace::projectRecencyGroup(yesterdayNoon.toUTC(), QDate(2024, 3, 31)),
            ProjectRecencyGroup::last7Days);
        qputenv("TZ", previous);
    }

    void projectLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("groupPath");
        QTest::addColumn<QString>("repository");
        QTest::addColumn<QString>("expected"); // "<none>" for no link
        // The origin is trimmed and loses all three closing slashes, and the id is trimmed too, so
        // the parts are joined with exactly one slash.
        QTest::newRow("dashboard, three slashes") << "dashboard"
                                                  << " https://app.example.test/// "
                                                  << " p1 "
                                                  << ""
                                                  << ""
                                                  << "https://app.example.test/projects/p1";
        QTest::newRow("dashboard, blank id") << "dashboard"
                                             << "https://app.example.test"
                                             << "  "
                                             << ""
                                             << ""
                                             << "<none>";
        // Once the blanks and the slash are gone nothing is left of the origin, so there is no
        // link rather than a relative one such as /projects/p1.
        QTest::newRow("dashboard, blank origin") << "dashboard"
                                                 << " / "
                                                 << "p1"
                                                 << ""
                                                 << ""
                                                 << "<none>";
        QTest::newRow("organization") << "organization"
                                      << "https://git.example.test/"
                                      << ""
                                      << " org/p "
                                      << ""
                                      << "https://git.example.test/org/p";
        // A blank group gives no link; otherwise the link would lead to the bare origin.
        QTest::newRow("organization, blank group") << "organization"
                                                   << "https://git.example.test"
                                                   << ""
                                                   << " "
                                                   << ""
                                                   << "<none>";
        QTest::newRow("repository") << "repository"
                                    << "https://git.example.test"
                                    << ""
                                    << "org/p"
                                    << " api "
                                    << "https://git.example.test/org/p/api";
        // A blank repository name gives no link at all and does not fall back to the group's page.
        QTest::newRow("repository, blank name") << "repository"
                                                << "https://git.example.test"
                                                << ""
                                                << "org/p"
                                                << " "
                                                << "<none>";
    }
    // The first column picks the function to call, and any text other than the first two leads to
    // the repository link. Columns that a function does not use are left empty in its rows.
    void projectLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, origin);
        QFETCH(QString, id);
        QFETCH(QString, groupPath);
        QFETCH(QString, repository);
        QFETCH(QString, expected);
        const WorkspaceProject p = project(id, groupPath);
        std::optional<QString> url;
        if (link == QLatin1String("dashboard"))
            url = WorkspaceProjectGitlabUrls::corvaneDashboardUrl(p, origin);
        else if (link == QLatin1String("organization"))
            url = WorkspaceProjectGitlabUrls::gitlabOrganizationDashboardUrl(p, origin);
        else
            url = WorkspaceProjectGitlabUrls::gitlabRepositoryBrowserUrl(p, origin, repository);
        QCOMPARE(url.value_or(QStringLiteral("<none>")), expected);
    }

    // The user's own entry for a project, where there is one, decides over the access level stored
    // in the project. The first row shows the sharp case: the project says maintainer, the user
    // entry has no level, and the answer is no.
    void canClone_data()
    {
        QTest::addColumn<QString>("projectAccess"); // "<none>" for none
        QTest::addColumn<QString>("userAccess"); // "<none>" for none, "<absent>" for no such user project
        QTest::addColumn<bool>("expected");
        QTest::newRow("user project without access wins") << "maintainer"
                                                          << "<none>" << false;
        QTest::newRow("user project with access") << "<none>"
                                                  << "developer" << true;
        QTest::newRow("no user project, own access") << "developer"
                                                     << "<absent>" << true;
        QTest::newRow("no user project, no access") << "<none>"
                                                    << "<absent>" << false;
    }
    void canClone()
    {
        QFETCH(QString, projectAccess);
        QFETCH(QString, userAccess);
        QFETCH(bool, expected);
        // Turns the mark from the table into a real absent value. "<absent>" is not handled here,
        // as it means that the list has no entry for the project.
        const auto optional = [](const QString& value) {
            return value == QLatin1String("<none>") ? std::nullopt : std::optional(value);
        };
        const auto userProject = [](const QString& id, const std::optional<QString>& accessLevel) {
            corvane::session::UserProject entry;
            entry.id = id;
            entry.accessLevel = accessLevel;
            return entry;
        };
        // An entry with another id and a high access level is present in each row, so a search
        // that ignored the id would give access where none is expected.
        QList<corvane::session::UserProject> userProjects { userProject(
            QStringLiteral("other"), QStringLiteral("owner")) };
        // The second p1 entry always has a level. If it counted, the first row would turn to true,
        // so the rows also check that the first matching entry decides.
        if (userAccess != QLatin1String("<absent>")) {
            userProjects.append(userProject(QStringLiteral("p1"), optional(userAccess)));
            userProjects.append(userProject(QStringLiteral("p1"), QStringLiteral("later entries do not count")));
        }
        QCOMPARE(canCloneWorkspaceProject(project(QStringLiteral("p1"), {}, optional(projectAccess)), userProjects),
            expected);
    }

    // The order is fixed on purpose: the default launcher is cursor when none is stored, and a
    // stored one that is gone is replaced by the first installed launcher in this order. Moving an
    // entry thus changes behaviour and not just a menu.
    void launchToolOptionsAreFixed()
    {
        QStringList executables;
        for (const ProjectLaunchToolOption& option : ProjectLaunchToolOption::all())
            executables.append(option.executable());
        QCOMPARE(executables,
            (QStringList {
                "cursor", "antigravity", "claude-desktop", "claude", "codex-desktop", "codex", "code", "idea" }));
        QCOMPARE(ProjectLaunchToolOption::all().first().label(), QStringLiteral("Cursor"));
        // The icon's file name is set separately and does not follow from the executable, which is
        // idea here.
        QCOMPARE(
            ProjectLaunchToolOption::all().last().iconAsset(), QStringLiteral("assets/tech-icons/intellij-idea.png"));
    }

    // textForm puts the type's name and a dot in front of the value, while valueName gives the
    // value alone. Renaming an enumerator or its type would change these texts.
    void textForms()
    {
        QCOMPARE(textForm(DeveloperToolCategory::asdfPlugin), QStringLiteral("DeveloperToolCategory.asdfPlugin"));
        QCOMPARE(textForm(WorkspaceHealth::needsClone), QStringLiteral("WorkspaceHealth.needsClone"));
        QCOMPARE(valueName(DeveloperToolInstallState::cancelled), QStringLiteral("cancelled"));
    }

    void orderedJsonKeepsOrderAndEscapes()
    {
        corvane::core::OrderedJsonObject inner;
        // Inserted with z before a, so sorted output would be noticed. An empty QJsonValue is null
        // and is written as null, not left out.
        inner.insert(QStringLiteral("z"), 1).insert(QStringLiteral("a"), QJsonValue());
        corvane::core::OrderedJsonObject outer;
        // The last insert uses the first key again. It replaces the text by 2.5 but keeps the key
        // in first place, as the expected text shows. The quote inside the key must be escaped,
        // and the empty object in the list is written as {}.
        outer.insert(QStringLiteral("b\"q"), QStringLiteral("line\nbreak – ü"))
            .insert(QStringLiteral("a"), inner)
            .insert(QStringLiteral("list"), QList<corvane::core::OrderedJsonObject> { inner, {} })
            .insert(QStringLiteral("b\"q"), 2.5);
        QCOMPARE(QString::fromUtf8(outer.toJson()),
            QString::fromUtf8("{\"b\\\"q\":2.5,\"a\":{\"z\":1,\"a\":null},\"list\":[{\"z\":1,\"a\":null},{}]}"));
        // Converting to a QJsonObject gives up the order but must keep nested lists, including
        // their empty objects.
        QCOMPARE(outer.toJsonObject().value(QStringLiteral("list")).toArray().size(), 2);
    }
};

CORVANE_TEST_MAIN(TestWorkspaceModels)
#include "tst_workspace_models.moc"
