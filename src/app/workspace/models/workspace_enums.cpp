/*
 * Converts the workspace enumerations to text and, for tool categories, back again. Categories use
 * one table in both directions, so a written name reads back as the same value; the other
 * enumerations use switches and have no reverse here. textForm() builds on valueName(), so a
 * renamed value changes both forms. Renaming a category also means that its old name is no longer
 * recognized when read.
 */
#include "workspace_enums.h"

#include <array>
#include <utility>

namespace corvane::workspace {

namespace {

// Each category needs a row here: one without a row would get an empty name and could not be found
// by name. Names must be Latin-1, because both lookups read them that way.
constexpr std::array categoryNames {
    std::pair { DeveloperToolCategory::system, "system" },
    std::pair { DeveloperToolCategory::remoteDevelopment, "remoteDevelopment" },
    std::pair { DeveloperToolCategory::asdfPlugin, "asdfPlugin" },
    std::pair { DeveloperToolCategory::versionManager, "versionManager" },
    std::pair { DeveloperToolCategory::mobile, "mobile" },
    std::pair { DeveloperToolCategory::aiApp, "aiApp" },
    std::pair { DeveloperToolCategory::aiTerminal, "aiTerminal" },
    std::pair { DeveloperToolCategory::ide, "ide" },
};

} // namespace

QString valueName(DeveloperToolCategory value)
{
    for (const auto& [category, name] : categoryNames) {
        if (category == value)
            return QString::fromLatin1(name);
    }
    return {};
}

QString valueName(DeveloperToolInstallState value)
{
    // There is no default branch, so a compiler with switch warnings enabled can point out an
    // enumerator added without a case.
    switch (value) {
    case DeveloperToolInstallState::running:
        return QStringLiteral("running");
    case DeveloperToolInstallState::success:
        return QStringLiteral("success");
    case DeveloperToolInstallState::failure:
        return QStringLiteral("failure");
    case DeveloperToolInstallState::cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only for a number cast to the enumeration that matches no enumerator; the result is
    // then a null text.
    return {};
}

QString valueName(WorkspaceHealth value)
{
    switch (value) {
    case WorkspaceHealth::ready:
        return QStringLiteral("ready");
    case WorkspaceHealth::needsClone:
        return QStringLiteral("needsClone");
    case WorkspaceHealth::needsBootstrap:
        return QStringLiteral("needsBootstrap");
    }
    return {};
}

QString valueName(ProjectRecencyGroup value)
{
    switch (value) {
    case ProjectRecencyGroup::today:
        return QStringLiteral("today");
    case ProjectRecencyGroup::last7Days:
        return QStringLiteral("last7Days");
    case ProjectRecencyGroup::last30Days:
        return QStringLiteral("last30Days");
    case ProjectRecencyGroup::older:
        return QStringLiteral("older");
    case ProjectRecencyGroup::notOpened:
        return QStringLiteral("notOpened");
    }
    return {};
}

QString textForm(DeveloperToolCategory value)
{
    // The value system gives "DeveloperToolCategory.system"; a value without a name would leave
    // the text ending in the dot.
    return QStringLiteral("DeveloperToolCategory.") + valueName(value);
}

QString textForm(DeveloperToolInstallState value)
{
    return QStringLiteral("DeveloperToolInstallState.") + valueName(value);
}

QString textForm(WorkspaceHealth value)
{
    return QStringLiteral("WorkspaceHealth.") + valueName(value);
}

QString textForm(ProjectRecencyGroup value)
{
    return QStringLiteral("ProjectRecencyGroup.") + valueName(value);
}

std::optional<DeveloperToolCategory> developerToolCategoryFromName(const QString& name)
{
    for (const auto& [category, categoryName] : categoryNames) {
        // The match is exact and case-sensitive: "ide" gives a category, "IDE" gives none.
        if (name == QLatin1String(categoryName))
            return category;
    }
    return std::nullopt;
}

} // namespace corvane::workspace
