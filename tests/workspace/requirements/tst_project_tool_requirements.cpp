// Which tools a project needs, from its components.

#include "support/test_environment.h"

#include "workspace/requirements/project_tool_requirements.h"

#include <QtTest>

using namespace corvane::workspace;

namespace {

// "type:stack" per component; "-" for an absent value.
WorkspaceProject projectWith(const QStringList& components)
{
    // Builds just the id and the component list; the other fields of the project stay at their
    // defaults.
    WorkspaceProject::Fields fields;
    fields.id = QStringLiteral("p1");
    for (const QString& component : components) {
        const QStringList parts = component.split(QLatin1Char(':'));
        // A lone "-" becomes nullopt and other text passes untouched, blanks included. So " app
        // :-" reaches the code under test as type " app " without a stack, and dropping the blanks
        // is left to that code.
        const auto value = [](const QString& text) {
            return text == QLatin1String("-") ? std::nullopt : std::optional<QString>(text);
        };
        // An entry needs its colon: without one, split() gives a single part and parts.at(1) is
        // out of range.
        fields.components.append(
            ProjectComponentDescriptor(QStringLiteral("c"), value(parts.at(0)), value(parts.at(1))));
    }
    return WorkspaceProject(fields);
}

// The id goes into the executable field and the name is only for display, so the tests select
// tools by one and compare results by the other.
DeveloperToolStatus status(const QString& id, const QString& name, bool installed, bool update = false)
{
    DeveloperToolStatus::Fields fields;
    fields.name = name;
    fields.executable = id;
    fields.installed = installed;
    // The key is left out entirely when no update is wanted, so an ordinary status carries no
    // metadata.
    if (update)
        fields.metadata.insert(DeveloperToolStatus::cvUpdateKey, QStringLiteral("true"));
    return DeveloperToolStatus(fields);
}

// Keeps the order of the tools, so a comparison with the result checks the sorting as well.
QStringList namesOf(const QList<DeveloperToolStatus>& tools)
{
    QStringList names;
    for (const DeveloperToolStatus& tool : tools)
        names.append(tool.name());
    return names;
}

} // namespace

class TestProjectToolRequirements : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void executables_data()
    {
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<bool>("recommended");
        QTest::addColumn<QStringList>("ids");
        // These four begin the expected list of each row, whatever the components are.
        const QStringList base { "git", "cv", "brew", "asdf" };
        // Expected when there is no component, when no component is recognised, and for an app.
        const QStringList flutter { "asdf-plugin-flutter", "asdf-plugin-nodejs", "asdf-plugin-java" };
        // With recommended on, the two optional tools follow the required ones; the next row has
        // the same components without them.
        QTest::newRow("no components") << QStringList() << true
                                       << base + flutter + QStringList { "chrome", "corvane-extension" };
        QTest::newRow("no components, required only") << QStringList() << false << base + flutter;
        // The blanks around "app" must not matter: the type is recognised and adds the three
        // platform tools after the recommended ones.
        QTest::newRow("app without stack")
            << QStringList { " app :-" } << true
            << base + flutter + QStringList { "chrome", "corvane-extension", "xcode-clt", "pod", "android-sdk" };
        // An unknown stack still counts as a stack: "backend:rails" brings docker, while
        // "backend:-" in the next row brings only the Node.js plugin.
        QTest::newRow("backend with an unknown stack")
            << QStringList { "backend:rails" } << false << base + QStringList { "asdf-plugin-nodejs", "docker" };
        QTest::newRow("backend without stack")
            << QStringList { "backend:-" } << false << base + QStringList { "asdf-plugin-nodejs" };
        QTest::newRow("homepage with an unknown stack")
            << QStringList { "homepage:jekyll" } << false << base + QStringList { "asdf-plugin-hugo" };
        // Six components add only four tools, since a tool needed twice is listed once, at its
        // first place. The Flutter plugin stands last because "package:-" is the last component.
        QTest::newRow("no duplicates, in order")
            << QStringList { "-:nextjs", "-:npm", "-:docker-image", "-:go", "-:native-ios", "package:-" } << false
            << base + QStringList { "asdf-plugin-nodejs", "docker", "xcode", "asdf-plugin-flutter" };
        QTest::newRow("python and php") << QStringList {
            "-:fastapi", "-:pypi", "-:laravel", "-:native-android"
        } << false << base + QStringList { "asdf-plugin-python", "asdf-plugin-php", "asdf-plugin-java" };
        // Neither component says anything usable, so the result is the same as for a project
        // without components.
        QTest::newRow("unknown everything") << QStringList { "-:-", "tool:elixir" } << false << base + flutter;
    }
    void executables()
    {
        QFETCH(QStringList, components);
        QFETCH(bool, recommended);
        QFETCH(QStringList, ids);
        QCOMPARE(ProjectToolRequirements::executablesForProject(projectWith(components), recommended), ids);
    }

    void missingTools()
    {
        // A backend without a stack needs git, cv, brew, asdf and asdf-plugin-nodejs; the snapshot
        // below knows four of these five.
        const WorkspaceProject project = projectWith({ QStringLiteral("backend:-") });
        // Git is installed, cv is not installed but has an update, asdf and Node.js are plainly
        // missing. Chrome is not installed either, yet this project does not need it, so it must
        // not turn up.
        const DeveloperWorkspaceSnapshot snapshot(QStringLiteral("/ws"),
            { status(QStringLiteral("git"), QStringLiteral("Git"), true),
                status(QStringLiteral("cv"), QStringLiteral("cv CLI"), false, true),
                status(QStringLiteral("asdf"), QStringLiteral("asdf"), false),
                status(QStringLiteral("asdf-plugin-nodejs"), QStringLiteral("Node.js"), false),
                status(QStringLiteral("chrome"), QStringLiteral("Chrome"), false) },
            {});
        // "brew" is not listed and never reported; by name.
        QCOMPARE(namesOf(ProjectToolRequirements::toolsForProject(snapshot, project)),
            QStringList({ QStringLiteral("Git"), QStringLiteral("Node.js"), QStringLiteral("asdf"),
                QStringLiteral("cv CLI") }));
        // "cv CLI" is absent although its installed flag is false: a tool with the update mark
        // does not count as missing. Capitals sort before small letters, which puts "Node.js"
        // ahead of "asdf".
        QCOMPARE(namesOf(ProjectToolRequirements::missingToolsForProject(snapshot, project)),
            QStringList({ QStringLiteral("Node.js"), QStringLiteral("asdf") }));

        // Only the start of the list is compared: the two remote tools come before the project's
        // own, which begin with git.
        QCOMPARE(ProjectToolRequirements::remoteDevelopmentExecutablesForProject(project).mid(0, 3),
            QStringList({ QStringLiteral("code-server"), QStringLiteral("corvane-extension"), QStringLiteral("git") }));
        // Unlike brew, the two remote tools are reported although the snapshot does not list them.
        QCOMPARE(namesOf(ProjectToolRequirements::missingRemoteDevelopmentToolsForProject(snapshot, project)),
            QStringList({ QStringLiteral("Code-Server"), QStringLiteral("Corvane Extension"), QStringLiteral("Node.js"),
                QStringLiteral("asdf") }));
    }

    void builtInStatusesForAnEmptySnapshot()
    {
        // Without tools in the snapshot, the project's own requirements have no status to report
        // and drop out; the two remote tools remain.
        const QList<DeveloperToolStatus> missing = ProjectToolRequirements::missingRemoteDevelopmentToolsForProject(
            DeveloperWorkspaceSnapshot(), projectWith({}));
        QCOMPARE(namesOf(missing), QStringList({ QStringLiteral("Code-Server"), QStringLiteral("Corvane Extension") }));
        // The comparison above leaves the test on a mismatch, so first() and last() never meet an
        // empty list here.
        const DeveloperToolStatus& codeServer = missing.first();
        QCOMPARE(codeServer.executable(), QStringLiteral("code-server"));
        QCOMPARE(codeServer.category(), DeveloperToolCategory::ide);
        QCOMPARE(codeServer.installLabel(), QStringLiteral("Code-Server installieren"));
        QCOMPARE(codeServer.versionLabel(), QStringLiteral("Nicht geprüft"));
        // The tool is offered for installation without being marked as required.
        QVERIFY(!codeServer.installed() && !codeServer.required() && codeServer.installEnabled());
        QCOMPARE(missing.last().installHint(),
            QStringLiteral("VS-Code-Extension für Projekt-Workflows in VS Code, Cursor, Antigravity und Code-Server"));
    }
};

CORVANE_TEST_MAIN(TestProjectToolRequirements)
#include "tst_project_tool_requirements.moc"
