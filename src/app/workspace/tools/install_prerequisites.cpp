/*
 * Decides which install actions must wait for Homebrew or asdf and marks their rows. apply()
 * settles both prerequisites once for the whole list and then sends each status that is not
 * installed through applyGate(). A gate leaves its mark in the row itself, as a version label with
 * a disabled action, and a later pass recognises by that mark which gate it may lift.
 */
#include "install_prerequisites.h"

#include "platform_support.h"

#include "workspace/process/executable_lookup.h"

#include <QSet>

namespace corvane::workspace {

namespace {

const QString brewId = QStringLiteral("brew");
const QString asdfId = QStringLiteral("asdf");

bool isAsdfPlugin(const QString& toolId)
{
    return toolId.startsWith(QLatin1String("asdf-plugin-"));
}

// A listed tool that is not installed gives false as well, so apply() still does a fresh lookup
// for it.
bool listHoldsInstalled(const QList<DeveloperToolStatus>& tools, const QString& toolId)
{
    for (const DeveloperToolStatus& tool : tools) {
        if (tool.executable() == toolId && tool.installed())
            return true;
    }
    return false;
}

// The status as it was before a gate that no longer holds disabled it.
DeveloperToolStatus released(const DeveloperToolStatus& tool)
{
    DeveloperToolStatus::Fields fields = tool.fields();
    fields.versionLabel = QStringLiteral("Nicht gefunden");
    // The gate replaced the info text but left the hint alone, so the text can be taken from
    // there.
    fields.infoText = fields.installHint;
    fields.installEnabled = true;
    return DeveloperToolStatus(std::move(fields));
}

// Recognises a gate by its exact label, so the gates in applyGate() must set the same constants
// that are compared here.
bool carriesMark(const DeveloperToolStatus& tool, const QString& label)
{
    return !tool.installed() && !tool.installEnabled() && tool.versionLabel() == label;
}

} // namespace

InstallPrerequisites::InstallPrerequisites(const ExecutableLookup& lookup)
    : m_lookup(lookup)
{
}

bool InstallPrerequisites::requiresHomebrew(const QString& toolId, core::Platform platform)
{
    static const QSet<QString> everywhere = {
        QStringLiteral("git"),
        QStringLiteral("asdf"),
        QStringLiteral("claude"),
        QStringLiteral("codex"),
        QStringLiteral("pod"),
    };
    // Their Homebrew steps are macOS's: Docker Desktop, the casks, Android
    // Studio and Xcode.
    static const QSet<QString> onMacOs = {
        QStringLiteral("docker"),
        QStringLiteral("cursor"),
        QStringLiteral("chrome"),
        QStringLiteral("antigravity"),
        QStringLiteral("code"),
        QStringLiteral("idea"),
        QStringLiteral("claude-desktop"),
        QStringLiteral("codex-desktop"),
        QStringLiteral("android-sdk"),
        QStringLiteral("xcode"),
    };
    // The platform matters only for the second set: "git" gives true on Linux and macOS alike,
    // "docker" only on macOS.
    return isAsdfPlugin(toolId) || everywhere.contains(toolId)
        || (platform == core::Platform::macOs && onMacOs.contains(toolId));
}

bool InstallPrerequisites::requiresAsdf(const QString& toolId)
{
    static const QSet<QString> ids
        = { QStringLiteral("claude"), QStringLiteral("codex"), QStringLiteral("android-sdk") };
    return isAsdfPlugin(toolId) || ids.contains(toolId);
}

QCoro::Task<bool> InstallPrerequisites::homebrewIsInstalled() const
{
    co_return co_await m_lookup.commandExists(brewId);
}

QCoro::Task<bool> InstallPrerequisites::asdfIsInstalled() const
{
    co_return co_await m_lookup.commandExists(asdfId);
}

QCoro::Task<QList<DeveloperToolStatus>> InstallPrerequisites::apply(QList<DeveloperToolStatus> tools) const
{
    for (DeveloperToolStatus& tool : tools)
        tool = normalizeToolCatalog(tool);
    // An installed entry in the list saves the lookup; the probe runs only when the list shows
    // none.
    bool homebrew = listHoldsInstalled(tools, brewId);
    if (!homebrew)
        homebrew = co_await homebrewIsInstalled();
    bool asdf = listHoldsInstalled(tools, asdfId);
    if (!asdf)
        asdf = co_await asdfIsInstalled();
    for (DeveloperToolStatus& tool : tools) {
        if (!tool.installed())
            tool = applyGate(tool, asdf, homebrew, m_lookup.context().platform());
    }
    co_return tools;
}

DeveloperToolStatus InstallPrerequisites::applyGate(
    const DeveloperToolStatus& tool, bool asdfInstalled, bool homebrewInstalled, core::Platform platform)
{
    // brew is the prerequisite itself and is never gated. asdf is not exempt, because it is in
    // Homebrew's set.
    const QString& id = tool.executable();
    // A tool the app does not set up here needs no prerequisite either.
    if (id == brewId || tool.installed() || PlatformSupport::isNeutral(tool))
        return tool;
    DeveloperToolStatus current = tool;
    // The release comes before the gates are checked again, so a row can move from one mark to the
    // other. With Homebrew now present and asdf still absent, "claude" marked "Homebrew fehlt" is
    // released here and marked "asdf fehlt" below.
    if ((homebrewInstalled && carriesMark(tool, homebrewMissingLabel))
        || (asdfInstalled && carriesMark(tool, asdfMissingLabel)))
        current = released(tool);
    // The first gate that applies wins. With both prerequisites absent, "codex" is sent to
    // Homebrew first, which asdf needs as well.
    if (!homebrewInstalled && requiresHomebrew(id, platform)) {
        return withInstallGate(current,
            QStringLiteral("Installiere zuerst Homebrew. Danach kann %1 eingerichtet werden.").arg(tool.name()),
            homebrewMissingLabel);
    }
    if (!asdfInstalled && requiresAsdf(id)) {
        return withInstallGate(current,
            QStringLiteral("Installiere zuerst asdf. Danach kann %1 eingerichtet werden.").arg(tool.name()),
            asdfMissingLabel);
    }
    return current;
}

DeveloperToolStatus InstallPrerequisites::withInstallGate(
    const DeveloperToolStatus& tool, const QString& infoText, const QString& versionLabel)
{
    DeveloperToolStatus::Fields fields = tool.fields();
    fields.versionLabel = versionLabel;
    fields.infoText = infoText;
    fields.installEnabled = false;
    return DeveloperToolStatus(std::move(fields));
}

DeveloperToolStatus InstallPrerequisites::normalizeToolCatalog(const DeveloperToolStatus& tool)
{
    return tool;
}

} // namespace corvane::workspace
