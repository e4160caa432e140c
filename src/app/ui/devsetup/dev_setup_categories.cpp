/*
 * Turns the tools of a workspace snapshot and an optional project filter into the ordered, headed
 * lists the development-setup section shows. selectedProject resolves the filter's id to a
 * project; build takes that project, walks a constant table of rows, gathers the tools whose
 * category belongs to each row and passes them through filterTools. The table is the only shared
 * state and is not changed after it is made.
 */
#include "dev_setup_categories.h"

#include "l10n/app_localizations.h"
#include "workspace/requirements/project_tool_requirements.h"

#include <QSet>

#include <algorithm>

namespace corvane::ui {

namespace {

using workspace::DeveloperToolCategory;
using workspace::DeveloperToolStatus;

struct CategoryRow {
    DevSetupCategory::Heading heading;
    const char* automationId;
    QList<DeveloperToolCategory> categories;
};

const QList<CategoryRow>& categoryRows()
{
    using L = l10n::AppLocalizations;
    // Made on the first call and reused afterwards; the order of the rows is the display order. A
    // heading is a pointer to a text getter rather than a text, so the table stays valid when the
    // language changes. A tool category listed in no row would be shown nowhere.
    static const QList<CategoryRow> rows {
        { &L::local_section_system, "local-dev-setup-category-system", { DeveloperToolCategory::system } },
        { &L::local_section_dev_tools, "local-dev-setup-category-dev-tools",
            { DeveloperToolCategory::asdfPlugin, DeveloperToolCategory::versionManager } },
        { &L::local_section_mobile, "local-dev-setup-category-mobile", { DeveloperToolCategory::mobile } },
        { &L::local_section_ai_tools_apps, "local-dev-setup-category-ai-apps", { DeveloperToolCategory::aiApp } },
        { &L::local_section_ai_tools_terminal, "local-dev-setup-category-ai-terminal",
            { DeveloperToolCategory::aiTerminal } },
        { &L::local_section_ides, "local-dev-setup-category-ide", { DeveloperToolCategory::ide } },
        { &L::local_section_remote_development, "local-dev-setup-category-remote-development",
            { DeveloperToolCategory::remoteDevelopment } },
    };
    return rows;
}

const QString extensionRowId = QStringLiteral("corvane-extension");

// The extension first, then by name, character code by character code.
void sortIdes(QList<DeveloperToolStatus>& tools)
{
    // The extension is recognised by its executable, whatever its name. The sort is stable, so
    // tools with equal names keep their given order.
    std::stable_sort(tools.begin(), tools.end(), [](const DeveloperToolStatus& a, const DeveloperToolStatus& b) {
        const bool aFirst = a.executable() == extensionRowId;
        const bool bFirst = b.executable() == extensionRowId;
        if (aFirst != bFirst)
            return aFirst;
        // Both are extension rows here. The sort needs false for equal elements in either
        // direction.
        if (aFirst)
            return false;
        // Upper-case letters have lower codes than lower-case ones, so "Zeta" (Z is 90) comes
        // before "alpha" (a is 97).
        return QString::compare(a.name(), b.name(), Qt::CaseSensitive) < 0;
    });
}

} // namespace

std::optional<workspace::WorkspaceProject> DevSetupCategories::selectedProject(
    const workspace::DeveloperWorkspaceSnapshot& snapshot, const std::optional<QString>& filter)
{
    if (!filter || filter->isEmpty())
        return std::nullopt;
    for (const workspace::WorkspaceProject& project : snapshot.projects()) {
        if (project.id() == *filter)
            return project;
    }
    // With an id the snapshot does not know, filterTools gets no project and so shows all tools
    // rather than none.
    return std::nullopt;
}

QList<DeveloperToolStatus> DevSetupCategories::filterTools(
    const std::optional<workspace::WorkspaceProject>& project, const QList<DeveloperToolStatus>& tools)
{
    if (!project)
        return tools;
    const QStringList needed = workspace::ProjectToolRequirements::executablesForProject(*project);
    // Executables are matched whole and by letter case.
    const QSet<QString> wanted(needed.cbegin(), needed.cend());
    QList<DeveloperToolStatus> kept;
    for (const DeveloperToolStatus& tool : tools) {
        if (wanted.contains(tool.executable()))
            kept.append(tool);
    }
    return kept;
}

QList<DevSetupCategory> DevSetupCategories::build(
    const QList<DeveloperToolStatus>& tools, const std::optional<workspace::WorkspaceProject>& project)
{
    QList<DevSetupCategory> categories;
    for (const CategoryRow& row : categoryRows()) {
        QList<DeveloperToolStatus> members;
        for (const DeveloperToolStatus& tool : tools) {
            if (row.categories.contains(tool.category()))
                members.append(tool);
        }
        // Only this row is sorted; the others keep the order of the incoming tools.
        if (row.categories.contains(DeveloperToolCategory::ide))
            sortIdes(members);
        categories.append({ row.heading, QString::fromLatin1(row.automationId), filterTools(project, members) });
    }
    return categories;
}

QString DevSetupCategories::lastCheckedTime(const QDateTime& savedAt)
{
    const QDateTime local = savedAt.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // Each arg call fills the lowest marker left, so the calls must stay in this order. Day,
    // month, hour and minute are padded to two digits (7 becomes "07"); the year is not padded.
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace corvane::ui
