/*
 * Keeps the known launchers in one static table and derives the lists and icon paths from it.
 * all() strips the asset paths, projectTools filters by category and adds icon and asset, and
 * offeredTools joins the categories. Icon names come from a separate chain of comparisons in
 * icon(), so a new table row without a branch there gets the general icon.
 */
#include "launcher_definitions.h"

namespace corvane::ui {

namespace {

// Pairs a definition with its image path, which all() leaves out and assetPath() looks up.
struct LauncherRow {
    LauncherDefinition definition;
    QString assetPath;
};

const QList<LauncherRow>& rows()
{
    using C = ProjectToolCategory;
    // The executable string fills two fields of the definition, so launch id and executable are
    // equal for every row. The row for "codex" gets "codex" twice and the path
    // "assets/tech-icons/codex.png".
    auto row = [](const char* name, const char* shortCode, const char* executable, C category, const char* asset) {
        const QString id = QString::fromLatin1(executable);
        return LauncherRow { { QString::fromUtf8(name), QString::fromLatin1(shortCode), id, id, category },
            QStringLiteral("assets/tech-icons/") + QString::fromLatin1(asset) };
    };
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. Row order is the order of the tools within a category.
    static const QList<LauncherRow> table {
        row("Claude Code Desktop", "CD", "claude-desktop", C::aiApp, "claude-code.png"),
        row("ChatGPT Desktop", "DX", "codex-desktop", C::aiApp, "codex.png"),
        row("Claude Code CLI", "CC", "claude", C::aiTerminal, "claude-code.png"),
        row("Codex CLI", "CX", "codex", C::aiTerminal, "codex.png"),
        row("IntelliJ IDEA Ultimate Edition", "IJ", "idea", C::ide, "intellij-idea.png"),
        row("VS Code", "VS", "code", C::ide, "vscode.png"),
        row("Cursor", "CU", "cursor", C::aiApp, "cursor.png"),
        row("Antigravity", "AG", "antigravity", C::aiApp, "antigravity.png"),
    };
    return table;
}

} // namespace

const QList<LauncherDefinition>& LauncherDefinitions::all()
{
    static const QList<LauncherDefinition> definitions = [] {
        QList<LauncherDefinition> list;
        for (const LauncherRow& row : rows())
            list.append(row.definition);
        return list;
    }();
    return definitions;
}

QList<ProjectToolState> LauncherDefinitions::projectTools(ProjectToolCategory category)
{
    QList<ProjectToolState> tools;
    for (const LauncherDefinition& launcher : all()) {
        if (launcher.category == category)
            tools.append(
                { launcher.name, launcher.launchId, icon(launcher.executable), assetPath(launcher.executable) });
    }
    return tools;
}

QList<ProjectToolState> LauncherDefinitions::offeredTools()
{
    // The category order decides the result: idea, code, then claude-desktop, codex-desktop,
    // cursor, antigravity, then claude, codex. A category not named here would not be offered.
    return projectTools(ProjectToolCategory::ide) + projectTools(ProjectToolCategory::aiApp)
        + projectTools(ProjectToolCategory::aiTerminal);
}

std::optional<QString> LauncherDefinitions::assetPath(const QString& executable)
{
    // The match is exact and case-sensitive. An executable outside the table gives none:
    // "code-server" has an icon name below but no asset path.
    for (const LauncherRow& row : rows()) {
        if (row.definition.executable == executable)
            return row.assetPath;
    }
    return std::nullopt;
}

QString LauncherDefinitions::icon(const QString& executable)
{
    if (executable == QLatin1String("claude") || executable == QLatin1String("claude-desktop"))
        return QStringLiteral("chat_bubble_outline");
    if (executable == QLatin1String("codex") || executable == QLatin1String("codex-desktop"))
        return QStringLiteral("auto_awesome");
    if (executable == QLatin1String("cursor"))
        return QStringLiteral("ads_click");
    if (executable == QLatin1String("antigravity"))
        return QStringLiteral("rocket_launch");
    if (executable == QLatin1String("code") || executable == QLatin1String("code-server"))
        return QStringLiteral("code");
    if (executable == QLatin1String("idea"))
        return QStringLiteral("developer_mode");
    // The fallback for an executable that no branch names, so the result is never empty.
    return QStringLiteral("launch");
}

} // namespace corvane::ui
