#pragma once

#include "core/host_platform.h"
#include "l10n/app_localizations.h"
#include "l10n/tool_status_texts.h"

#include <QString>

#include <chrono>

namespace corvane::l10n {

// Turns the workspace service's fixed German tool texts, tool ids, token
// validity, roles and the organization line into texts of a message table.
// Every rule compares whole texts exactly unless it says otherwise; a service
// text that no rule knows comes back unchanged (in German).
class LocalClientMessages final {
public:
    LocalClientMessages() = delete;

    static QString localizedToolVersionLabel(const AppLocalizations& table, const ToolStatusTexts& tool);
    static QString localizedToolInfoText(const AppLocalizations& table, const ToolStatusTexts& tool);
    static QString localizedToolInstallHint(const AppLocalizations& table, const ToolStatusTexts& tool);
    static QString localizedToolInstallLabel(const AppLocalizations& table, const ToolStatusTexts& tool);
    // True when the tool's main action starts a program instead of installing one.
    static bool toolIsStartAction(const AppLocalizations& table, const ToolStatusTexts& tool);

    // How an install job that a tool's card started ended.
    enum class JobEnd {
        succeeded,
        failed,
        // The tool was no longer in the state the card showed: nothing was
        // done.
        stateChanged,
    };
    // The notice at a job's end, saying what its action did: installed,
    // started or, for Docker's access on Linux, the user added to the group
    // docker (a new login needed); or that it failed. label: the job's.
    static QString installFinishedNotice(
        const AppLocalizations& table, const ToolStatusTexts& tool, const QString& label, JobEnd end);

    // "Expired", or the whole days, hours or minutes (at least one) left.
    static QString tokenValidityLabel(const AppLocalizations& table, std::chrono::microseconds remaining);
    static QString roleLabel(const AppLocalizations& table, const QString& role);
    // The role label, " · " and the project count, such as "Admin · 3 projects".
    static QString organizationProjectLine(const AppLocalizations& table, const QString& role, int projectCount);

    // The file manager is macOS's Finder there, the desktop's file manager
    // on Linux; the platform is the build's unless a test names one.
    static QString openInTerminalLabel(const AppLocalizations& table);
    static QString openInFileManagerLabel(
        const AppLocalizations& table, core::Platform platform = core::hostPlatform());
    static QString openInTerminalFailureMessage(const AppLocalizations& table);
    static QString openInFileManagerFailureMessage(
        const AppLocalizations& table, core::Platform platform = core::hostPlatform());
    static QString workspaceRootOpenFailureMessage(
        const AppLocalizations& table, core::Platform platform = core::hostPlatform());
    // The Homebrew consent dialog's text: macOS's password dialog there, the
    // system's password prompt (or the terminal) on Linux.
    static QString brewInstallConfirmBody(
        const AppLocalizations& table, core::Platform platform = core::hostPlatform());
};

} // namespace corvane::l10n
