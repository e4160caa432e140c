/*
 * Turns the components of a project into a list of tool ids and looks those ids up in a workspace
 * snapshot. Each component gives a tech stack, the stack gives tool ids, and addUnique() merges
 * them behind a fixed base set. The status queries start from that id list, fetch what the
 * snapshot knows, filter it where only missing tools are wanted, and sort by name. The tables are
 * constant, so the same project and snapshot give the same answer.
 */
#include "project_tool_requirements.h"

#include <QHash>

#include <algorithm>

namespace corvane::workspace {

namespace {

const QString codeServerTool = QStringLiteral("code-server");
const QString extension = QStringLiteral("corvane-extension");
const QString nodejs = QStringLiteral("asdf-plugin-nodejs");

void addUnique(QStringList& ids, const QStringList& more)
{
    // The first occurrence of an id fixes its place, so the base tools stay in front whatever the
    // components add later.
    for (const QString& id : more) {
        if (!ids.contains(id))
            ids.append(id);
    }
}

QList<DeveloperToolStatus> sortedByName(QList<DeveloperToolStatus> tools)
{
    // Tools with equal names keep the order of the id list. The comparison is by character code,
    // so upper case sorts before lower case: "Xcode" comes before "asdf".
    std::stable_sort(tools.begin(), tools.end(),
        [](const DeveloperToolStatus& a, const DeveloperToolStatus& b) { return a.name() < b.name(); });
    return tools;
}

bool isMissing(const DeveloperToolStatus& status)
{
    // A status that reports an available update counts as present even when installed() is false,
    // so it is not offered as a missing tool.
    return !status.installed() && !status.hasUpdateAvailable();
}

DeveloperToolStatus builtIn(
    const QString& name, const QString& executable, const QString& installLabel, const QString& installHint)
{
    DeveloperToolStatus::Fields fields;
    fields.name = name;
    fields.executable = executable;
    fields.category = DeveloperToolCategory::ide;
    fields.installLabel = installLabel;
    fields.versionLabel = QStringLiteral("Nicht geprüft");
    fields.installHint = installHint;
    return DeveloperToolStatus(std::move(fields));
}

} // namespace

QString ProjectToolRequirements::resolveTechStack(const ProjectComponentDescriptor& component)
{
    // A stack of blanks counts as none. A component with stack "  " and type "backend" therefore
    // resolves to "nestjs", and one with neither a stack nor a known type to "flutter".
    const QString techStack = component.techStack().value_or(QString()).trimmed();
    if (!techStack.isEmpty())
        return techStack;
    static const QHash<QString, QString> byComponentType {
        { QStringLiteral("app"), QStringLiteral("flutter") },
        { QStringLiteral("homepage"), QStringLiteral("hugo") },
        { QStringLiteral("backend"), QStringLiteral("nestjs") },
        { QStringLiteral("package"), QStringLiteral("dart-package") },
    };
    return byComponentType.value(component.componentType().value_or(QString()).trimmed(), QStringLiteral("flutter"));
}

QStringList ProjectToolRequirements::unixStackExecutables(const QString& techStack, const QString& componentType)
{
    static const QHash<QString, QStringList> byStack {
        { QStringLiteral("flutter"),
            { QStringLiteral("asdf-plugin-flutter"), nodejs, QStringLiteral("asdf-plugin-java") } },
        { QStringLiteral("react-native-expo"), { nodejs } },
        { QStringLiteral("nextjs"), { nodejs } },
        { QStringLiteral("astro"), { nodejs } },
        { QStringLiteral("nestjs"), { nodejs } },
        { QStringLiteral("native-ios"), { QStringLiteral("xcode") } },
        { QStringLiteral("native-android"), { QStringLiteral("asdf-plugin-java") } },
        { QStringLiteral("hugo"), { QStringLiteral("asdf-plugin-hugo") } },
        { QStringLiteral("fastapi"), { QStringLiteral("asdf-plugin-python") } },
        { QStringLiteral("pypi"), { QStringLiteral("asdf-plugin-python") } },
        { QStringLiteral("laravel"), { QStringLiteral("asdf-plugin-php") } },
        { QStringLiteral("dart-package"), { QStringLiteral("asdf-plugin-flutter") } },
        { QStringLiteral("npm"), { nodejs } },
        { QStringLiteral("docker-image"), { QStringLiteral("docker") } },
        { QStringLiteral("go"), {} },
    };
    // A stack found in the table wins over the component type, even with an empty list: "go" with
    // type "backend" needs no extra tools, while an unlisted stack with that type gets nodejs and
    // docker. The match is case-sensitive, so "NextJS" is treated as unlisted.
    if (const auto found = byStack.constFind(techStack); found != byStack.cend())
        return *found;
    const QString type = componentType.trimmed();
    if (type == QLatin1String("backend"))
        return { nodejs, QStringLiteral("docker") };
    if (type == QLatin1String("homepage"))
        return { QStringLiteral("asdf-plugin-hugo") };
    return { nodejs };
}

QStringList ProjectToolRequirements::executablesForProject(const WorkspaceProject& project, bool includeRecommended)
{
    QStringList ids { QStringLiteral("git"), QStringLiteral("cv"), QStringLiteral("brew"), QStringLiteral("asdf") };
    const QStringList recommended { QStringLiteral("chrome"), extension };
    // A project without components is treated as a Flutter one. It gets the two recommended tools
    // on request, but not the app extras below, since no component has the type "app".
    if (project.components().isEmpty()) {
        addUnique(ids, unixStackExecutables(QStringLiteral("flutter"), QString()));
        if (includeRecommended)
            addUnique(ids, recommended);
        return ids;
    }
    bool hasApp = false;
    for (const ProjectComponentDescriptor& component : project.components()) {
        const QString type = component.componentType().value_or(QString()).trimmed();
        hasApp = hasApp || type == QLatin1String("app");
        // Shared tools are listed once. An "app" and a "backend" component, both without a stack,
        // resolve to flutter and nestjs: the first adds the flutter, nodejs and java plugins, the
        // second adds nothing because nodejs is already there.
        addUnique(ids, unixStackExecutables(resolveTechStack(component), type));
    }
    if (!includeRecommended)
        return ids;
    addUnique(ids, recommended);
    // The component type decides here, not the stack: a component without a type falls back to
    // flutter above but does not bring in these tools.
    if (hasApp)
        addUnique(ids, { QStringLiteral("xcode-clt"), QStringLiteral("pod"), QStringLiteral("android-sdk") });
    return ids;
}

QStringList ProjectToolRequirements::remoteDevelopmentExecutablesForProject(const WorkspaceProject& project)
{
    QStringList ids { codeServerTool, extension };
    addUnique(ids, executablesForProject(project, false));
    return ids;
}

QList<DeveloperToolStatus> ProjectToolRequirements::toolsForProject(
    const DeveloperWorkspaceSnapshot& snapshot, const WorkspaceProject& project)
{
    QList<DeveloperToolStatus> tools;
    for (const QString& id : executablesForProject(project, false)) {
        // An id the snapshot does not list is dropped, so missingToolsForProject(), which filters
        // this result, does not report it either.
        if (const std::optional<DeveloperToolStatus> status = snapshot.toolByExecutable(id))
            tools.append(*status);
    }
    return sortedByName(std::move(tools));
}

QList<DeveloperToolStatus> ProjectToolRequirements::missingToolsForProject(
    const DeveloperWorkspaceSnapshot& snapshot, const WorkspaceProject& project)
{
    QList<DeveloperToolStatus> missing;
    for (const DeveloperToolStatus& status : toolsForProject(snapshot, project)) {
        if (isMissing(status))
            missing.append(status);
    }
    return missing;
}

QList<DeveloperToolStatus> ProjectToolRequirements::missingRemoteDevelopmentToolsForProject(
    const DeveloperWorkspaceSnapshot& snapshot, const WorkspaceProject& project)
{
    QList<DeveloperToolStatus> missing;
    for (const QString& id : remoteDevelopmentExecutablesForProject(project)) {
        const std::optional<DeveloperToolStatus> status = snapshot.toolByExecutable(id);
        if (status) {
            // A status from the snapshot takes precedence over the built-in one, so an installed
            // code-server is not reported. The built-in entries are used only for these two ids;
            // another id that the snapshot does not list is skipped.
            if (isMissing(*status))
                missing.append(*status);
        } else if (id == codeServerTool) {
            missing.append(builtInCodeServerStatus());
        } else if (id == extension) {
            missing.append(builtInExtensionStatus());
        }
    }
    return sortedByName(std::move(missing));
}

DeveloperToolStatus ProjectToolRequirements::builtInCodeServerStatus()
{
    return builtIn(QStringLiteral("Code-Server"), codeServerTool, QStringLiteral("Code-Server installieren"),
        QStringLiteral("Startet VS Code im Browser für die lokale Remote-Entwicklung pro Projekt"));
}

DeveloperToolStatus ProjectToolRequirements::builtInExtensionStatus()
{
    return builtIn(QStringLiteral("Corvane Extension"), extension, QStringLiteral("Extension installieren"),
        QStringLiteral("VS-Code-Extension für Projekt-Workflows in VS Code, Cursor, Antigravity und Code-Server"));
}

} // namespace corvane::workspace
