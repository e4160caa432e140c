/*
 * Translates the German texts and the ids in a tool's status into messages of the AppLocalizations
 * table passed in. The German texts serve as keys, compared whole or by part, so a change of
 * wording on the sending side must be repeated here. Version labels, info texts, hints and roles
 * that match nothing are shown as received, while an unknown action falls back to the install
 * label. That action label also decides, through toolIsStartAction, which notice ends a job.
 * Nothing is stored between calls.
 */
#include "local_client_messages.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace corvane::l10n {

namespace {

using Member = QString (AppLocalizations::*)() const;

// A missing key yields an empty string and counts as false, as does any other spelling such as
// "True".
bool metadataIsTrue(const ToolStatusTexts& tool, const QString& key)
{
    return tool.metadata.value(key) == QLatin1String("true");
}

QString pluginName(const ToolStatusTexts& tool)
{
    // Empty when the tool has no such entry, which the callers read as "not a plugin".
    return tool.metadata.value(QStringLiteral("pluginName"));
}

// Version labels of the workspace service that have a message of their own.
struct FixedLabel {
    // UTF-16 text, so labels with umlauts compare with a QString without conversion.
    const char16_t* serviceText;
    // A member function pointer called on the table given at run time, so one static list serves
    // all languages. It takes no arguments, so messages with a number or name cannot be listed
    // here.
    Member message;
};

// Labels are compared whole, so the order of the entries does not matter. The singular "1 Version
// installiert" is listed because the pattern in versionCountOf accepts only the plural word.
const FixedLabel fixedVersionLabels[] = {
    { u"Nicht installiert", &AppLocalizations::local_tool_status_not_installed },
    { u"Auf diesem System nicht verfügbar", &AppLocalizations::local_tool_status_not_available_on_system },
    { u"asdf fehlt", &AppLocalizations::local_tool_status_asdf_missing },
    { u"Shell-PATH fehlt", &AppLocalizations::local_tool_status_asdf_shell_path_missing },
    { u"Homebrew fehlt", &AppLocalizations::local_tool_status_homebrew_missing },
    { u"Git Bash fehlt", &AppLocalizations::local_tool_status_git_bash_missing },
    { u"Name und E-Mail fehlen", &AppLocalizations::local_tool_status_identity_missing },
    { u"Plugin installiert", &AppLocalizations::local_tool_status_plugin_installed },
    { u"Plugin fehlt", &AppLocalizations::local_tool_status_plugin_missing },
    { u"Nicht gefunden", &AppLocalizations::local_tool_status_not_found },
    { u"SDK unvollständig", &AppLocalizations::local_tool_status_sdk_incomplete },
    { u"Docker Desktop nicht gestartet", &AppLocalizations::local_tool_status_docker_desktop_not_running },
    { u"Nur Docker-CLI installiert", &AppLocalizations::local_tool_status_docker_cli_only },
    { u"Docker-Dienst läuft nicht", &AppLocalizations::local_tool_status_docker_engine_not_running },
    { u"Kein Zugriff auf Docker", &AppLocalizations::local_tool_status_docker_no_access },
    { u"Neue Anmeldung nötig", &AppLocalizations::local_tool_status_docker_login_needed },
    { u"Hier nicht installierbar", &AppLocalizations::local_tool_status_docker_cannot_install },
    { u"Installation nur unter macOS", &AppLocalizations::local_tool_status_installs_only_on_macos },
    { u"In allen Editoren installiert", &AppLocalizations::local_tool_status_extension_all_editors },
    { u"Keine Editoren gefunden", &AppLocalizations::local_tool_status_extension_no_editors },
    { u"Versionen verwalten", &AppLocalizations::local_tool_status_manage_versions },
    { u"Version installiert, nicht aktiv", &AppLocalizations::local_tool_status_version_installed_inactive },
    { u"1 Version installiert", &AppLocalizations::local_tool_status_one_version_installed },
    { u"Installiert", &AppLocalizations::local_tool_version_installed },
};

// Info texts of the Docker engine's states on Linux, by the state's label.
const FixedLabel dockerEngineInfos[] = {
    { u"Docker-Dienst läuft nicht", &AppLocalizations::local_tool_info_docker_not_running },
    { u"Kein Zugriff auf Docker", &AppLocalizations::local_tool_info_docker_no_access },
    { u"Neue Anmeldung nötig", &AppLocalizations::local_tool_info_docker_login_needed },
    { u"Hier nicht installierbar", &AppLocalizations::local_tool_info_docker_cannot_install },
};

// A desktop app that the app installs on macOS only, not found here: its
// action opens the download page.
bool installsOnlyOnMacOs(const ToolStatusTexts& tool)
{
    return !tool.installed && tool.versionLabel == QLatin1String("Installation nur unter macOS");
}

// The action of the Docker engine's card on Linux that gives the user
// access (the group docker).
bool isDockerAccessAction(const ToolStatusTexts& tool)
{
    // Both parts are needed: the label marks the action and the executable ties it to Docker. The
    // action label and the finish notice share this test, so they agree on which job it is.
    return tool.executable == QLatin1String("docker")
        && tool.installLabel == QLatin1String("Docker-Zugriff einrichten");
}

struct IdMessage {
    const char* id;
    Member message;
};

// Keyed by the plugin name from the metadata, unlike toolHints, which is keyed by the executable.
const IdMessage pluginHints[] = {
    { "nodejs", &AppLocalizations::local_tool_hint_plugin_nodejs },
    { "flutter", &AppLocalizations::local_tool_hint_plugin_flutter },
    { "java", &AppLocalizations::local_tool_hint_plugin_java },
    { "hugo", &AppLocalizations::local_tool_hint_plugin_hugo },
    { "python", &AppLocalizations::local_tool_hint_plugin_python },
    { "php", &AppLocalizations::local_tool_hint_plugin_php },
    { "ruby", &AppLocalizations::local_tool_hint_plugin_ruby },
};

// Consulted only when no plugin hint fits. A new tool without an entry shows its own installHint.
const IdMessage toolHints[] = {
    { "git", &AppLocalizations::local_tool_hint_git },
    { "brew", &AppLocalizations::local_tool_hint_brew },
    { "asdf", &AppLocalizations::local_tool_hint_asdf },
    { "docker", &AppLocalizations::local_tool_hint_docker },
    { "claude", &AppLocalizations::local_tool_hint_claude },
    { "claude-desktop", &AppLocalizations::local_tool_hint_claude_desktop },
    { "codex", &AppLocalizations::local_tool_hint_codex },
    { "codex-desktop", &AppLocalizations::local_tool_hint_codex_desktop },
    { "cursor", &AppLocalizations::local_tool_hint_cursor },
    { "antigravity", &AppLocalizations::local_tool_hint_antigravity },
    { "code", &AppLocalizations::local_tool_hint_vscode },
    { "idea", &AppLocalizations::local_tool_hint_idea },
    { "fvm", &AppLocalizations::local_tool_hint_fvm },
    { "nvm", &AppLocalizations::local_tool_hint_nvm },
    { "hvm", &AppLocalizations::local_tool_hint_hvm },
    { "android-sdk", &AppLocalizations::local_tool_hint_android_sdk },
    { "xcode-clt", &AppLocalizations::local_tool_hint_xcode_clt },
    { "xcode", &AppLocalizations::local_tool_hint_xcode },
    { "pod", &AppLocalizations::local_tool_hint_cocoapods },
    { "corvane-extension", &AppLocalizations::local_tool_hint_corvane_extension },
    { "cv", &AppLocalizations::local_tool_hint_cv_cli },
};

// Takes the array by reference so that its size is deduced. The result points into the static
// table and stays valid for the whole run; it is null when no id matches.
template <std::size_t N> const Member* findById(const IdMessage (&table)[N], const QString& id)
{
    const auto found = std::find_if(
        std::begin(table), std::end(table), [&](const IdMessage& entry) { return id == QLatin1String(entry.id); });
    return found == std::end(table) ? nullptr : &found->message;
}

// "<N> Versionen installiert" with N in decimal digits; the number, or -1 when
// the label has another form or the number does not fit.
int versionCountOf(const QString& label)
{
    // "12 Versionen installiert" gives 12. The anchors reject labels with text before the number
    // or after the last word.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+) Versionen installiert$"));
    const QRegularExpressionMatch match = pattern.match(label);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const int count = match.captured(1).toInt(&ok);
    // toInt fails for a number beyond the int range, for example "99999999999 Versionen
    // installiert". The caller then gets -1 and shows the label as received.
    return ok ? count : -1;
}

} // namespace

QString LocalClientMessages::localizedToolVersionLabel(const AppLocalizations& table, const ToolStatusTexts& tool)
{
    // The update flags come before the label because their messages name the local and the remote
    // version, which stand only in the metadata. If both flags were set, the extension's would
    // win.
    if (metadataIsTrue(tool, QStringLiteral("extension_update")))
        return table.local_tool_status_extension_update_available(
            tool.metadata.value(QStringLiteral("extension_local_version")),
            tool.metadata.value(QStringLiteral("extension_remote_version")));
    if (metadataIsTrue(tool, QStringLiteral("cv_update")))
        return table.local_tool_status_cv_update_available(tool.metadata.value(QStringLiteral("cv_local_version")),
            tool.metadata.value(QStringLiteral("cv_remote_version")));

    const QString& label = tool.versionLabel;
    for (const FixedLabel& fixed : fixedVersionLabels) {
        if (label == QStringView(fixed.serviceText))
            return (table.*fixed.message)();
    }
    // Zero is a valid count, so only negative values mean that there is no match. "1 Versionen
    // installiert" also gets the singular message.
    if (const int count = versionCountOf(label); count >= 0) {
        return count == 1 ? table.local_tool_status_one_version_installed()
                          : table.local_tool_status_n_versions_installed(count);
    }
    static const QString partialPrefix = QStringLiteral("Teilweise installiert");
    // Translates only the leading words and keeps the rest, blank and bracket included: "Teilweise
    // installiert (2/3)" becomes the translated prefix plus " (2/3)". Without the bracket the
    // label is returned unchanged.
    if (label.startsWith(partialPrefix + QStringLiteral(" (")))
        return table.local_tool_status_extension_partial_prefix() + label.mid(partialPrefix.size());
    return label;
}

QString LocalClientMessages::localizedToolInfoText(const AppLocalizations& table, const ToolStatusTexts& tool)
{
    // The label is examined before the info text: a missing prerequisite is explained from the
    // label alone, whatever infoText holds.
    const QString& label = tool.versionLabel;
    const QString plugin = pluginName(tool);
    if (label == QLatin1String("asdf fehlt")) {
        return plugin.isEmpty() ? table.local_tool_info_requires_asdf(tool.name)
                                : table.local_tool_info_requires_asdf_plugin(tool.name);
    }
    if (label == QLatin1String("Shell-PATH fehlt")) {
        // The same label has two explanations: the cv tool gets its own text, and other tools get
        // the one about asdf.
        return tool.executable == QLatin1String("cv") ? table.local_tool_info_cv_cli_shell_path()
                                                      : table.local_tool_info_asdf_shell_path();
    }
    if (label == QLatin1String("Homebrew fehlt"))
        return table.local_tool_info_requires_homebrew(tool.name);
    if (installsOnlyOnMacOs(tool))
        return table.local_tool_info_installs_only_on_macos(tool.name);
    if (tool.executable == QLatin1String("docker")) {
        // The state label is tried first; the info text is searched only when no state fits. For
        // other tools these labels have no effect here.
        for (const FixedLabel& state : dockerEngineInfos) {
            if (label == QStringView(state.serviceText))
                return (table.*state.message)();
        }
        // infoText is optional and is only checked for absence further down, so this line needs
        // its own test before reading it.
        if (tool.infoText && tool.infoText->contains(QLatin1String("Docker Engine mit dem Paketmanager")))
            return table.local_tool_info_docker_engine();
    }
    // Below this point the text is present. A present but empty text does not lead to the hint: it
    // matches no phrase and is returned empty.
    if (!tool.infoText)
        return localizedToolInstallHint(table, tool);

    const QString& info = *tool.infoText;
    if (info == QLatin1String("Xcode gibt es nur unter macOS."))
        return table.local_tool_info_xcode_macos_only();
    // Parts of the text are searched, and the first hit wins. A text that mentions both "Git for
    // Windows" and "Konfigurieren" therefore gets the message about the missing Windows package.
    // Without a hit the checks below still apply.
    if (tool.executable == QLatin1String("git")) {
        if (info.contains(QLatin1String("Git for Windows")))
            return table.local_tool_info_git_windows_missing();
        if (info.contains(QLatin1String("Git muss installiert")))
            return table.local_tool_info_git_missing();
        if (info.contains(QLatin1String("Git Bash sind installiert")))
            return table.local_tool_info_git_ready_windows();
        if (info.contains(QLatin1String("Konfigurieren")))
            return table.local_tool_info_git_ready();
    }
    // Needs both the plugin name and the phrase, since the message is built around the name.
    if (!plugin.isEmpty() && info.contains(QLatin1String("asdf Plugin")))
        return table.local_tool_info_plugin(plugin);
    return info;
}

QString LocalClientMessages::localizedToolInstallHint(const AppLocalizations& table, const ToolStatusTexts& tool)
{
    // The plugin comes first, so a tool with a known plugin name gets the plugin's hint even if
    // its executable has one too. findById returns a pointer to a member pointer, hence the two
    // stars in the call.
    if (const Member* hint = findById(pluginHints, pluginName(tool)))
        return (table.**hint)();
    if (const Member* hint = findById(toolHints, tool.executable))
        return (table.**hint)();
    return tool.installHint;
}

QString LocalClientMessages::localizedToolInstallLabel(const AppLocalizations& table, const ToolStatusTexts& tool)
{
    const QString& id = tool.executable;
    // Must precede the checks by id and by label, so that a tool which cannot be installed here
    // offers the download page and not an install.
    if (installsOnlyOnMacOs(tool))
        return table.local_tool_action_download_page();
    // git, docker, corvane-extension and cv each return inside their own branch. The word matching
    // at the end therefore applies only to the other tools.
    if (id == QLatin1String("git"))
        return tool.installed ? table.local_action_configure() : table.local_tool_status_install();
    if (id == QLatin1String("docker")) {
        const QString& label = tool.installLabel;
        // Only these two exact labels start Docker; a label not named in this branch ends as the
        // install action.
        if (label == QLatin1String("Docker Desktop starten") || label == QLatin1String("Docker starten"))
            return table.local_action_start();
        if (isDockerAccessAction(tool))
            return table.local_action_configure();
        if (label == QLatin1String("Neu anmelden"))
            return table.local_tool_action_log_in_again();
        return table.local_tool_status_install();
    }
    if (id == QLatin1String("corvane-extension")) {
        // An available update takes precedence over the installed flag, otherwise the button would
        // offer a reinstall.
        if (metadataIsTrue(tool, QStringLiteral("extension_update")))
            return table.local_action_update();
        return tool.installed ? table.local_tool_reinstall_corvane_extension() : table.local_tool_status_install();
    }
    if (id == QLatin1String("cv")) {
        return metadataIsTrue(tool, QStringLiteral("cv_update")) ? table.local_action_update()
                                                                 : table.local_tool_status_install();
    }
    // Lower case lets "Starten" and "X starten" match alike. The blank in " starten" demands a
    // separate word, so "neustarten" is not a start action, whereas "aktualisieren" may stand
    // anywhere in the label.
    const QString label = tool.installLabel.toLower();
    if (label == QLatin1String("starten") || label.endsWith(QLatin1String(" starten")))
        return table.local_action_start();
    if (label.contains(QLatin1String("aktualisieren")))
        return table.local_action_update();
    if (label == QLatin1String("konfigurieren") || label.endsWith(QLatin1String(" konfigurieren")))
        return table.local_action_configure();
    return table.local_tool_status_install();
}

bool LocalClientMessages::toolIsStartAction(const AppLocalizations& table, const ToolStatusTexts& tool)
{
    // Compares the translated texts, not an id. In each language the start text must therefore
    // differ from the other action texts, or those actions would count as a start as well.
    return localizedToolInstallLabel(table, tool) == table.local_action_start();
}

QString LocalClientMessages::installFinishedNotice(
    const AppLocalizations& table, const ToolStatusTexts& tool, const QString& label, JobEnd end)
{
    // Comes first because this end is neither success nor failure; it has one message for all
    // tools.
    if (end == JobEnd::stateChanged)
        return table.local_install_queue_finished_state_changed(label);
    const bool succeeded = end == JobEnd::succeeded;
    // Tested before the start action and the general case because this job has its own two
    // messages, which do not take the label.
    if (isDockerAccessAction(tool)) {
        return succeeded ? table.local_install_queue_finished_success_docker_access()
                         : table.local_install_queue_finished_failure_docker_access();
    }
    if (toolIsStartAction(table, tool)) {
        return succeeded ? table.local_install_queue_finished_success_start(label)
                         : table.local_install_queue_finished_failure_start(label);
    }
    return succeeded ? table.local_install_queue_finished_success(label)
                     : table.local_install_queue_finished_failure(label);
}

QString LocalClientMessages::tokenValidityLabel(const AppLocalizations& table, std::chrono::microseconds remaining)
{
    using namespace std::chrono;
    // Caps counts that exceed the int the messages take. There is no lower bound, since negative
    // durations return before the first use.
    const auto clampToInt
        = [](auto count) { return static_cast<int>(std::min<long long>(count, std::numeric_limits<int>::max())); };
    // Exactly zero is not yet expired and is shown as one minute.
    if (remaining < microseconds::zero())
        return table.local_token_expired();
    // Whole days, rounded down: 47 hours give 47 / 24 = 1 day, 48 hours give 2.
    if (remaining >= hours(24))
        return table.local_token_remaining_days(clampToInt(duration_cast<hours>(remaining).count() / 24));
    // Rounds down to minutes but shows at least 1, so 30 seconds do not appear as 0 minutes.
    if (remaining < hours(1))
        return table.local_token_remaining_minutes(std::max(1, clampToInt(duration_cast<minutes>(remaining).count())));
    // Only 1 hour up to just under 24 is left here, rounded down: 90 minutes give 1.
    return table.local_token_remaining_hours(clampToInt(duration_cast<hours>(remaining).count()));
}

QString LocalClientMessages::roleLabel(const AppLocalizations& table, const QString& role)
{
    if (role == QLatin1String("admin"))
        return table.corvane_role_admin();
    if (role == QLatin1String("developer"))
        return table.corvane_role_developer();
    // A role without a translation is shown under its own name.
    return role;
}

QString LocalClientMessages::organizationProjectLine(
    const AppLocalizations& table, const QString& role, int projectCount)
{
    // Joins the translated role and the project count with a middle dot; an unknown role still
    // gets its count.
    return roleLabel(table, role) + QStringLiteral(" \u00b7 ") + table.local_org_project_count(projectCount);
}

QString LocalClientMessages::openInTerminalLabel(const AppLocalizations& table)
{
    return table.local_shell_open_in_terminal();
}

QString LocalClientMessages::openInFileManagerLabel(const AppLocalizations& table, core::Platform platform)
{
    // Only macOS gets the Finder wording; every other platform value gets the general one.
    if (platform != core::Platform::macOs)
        return table.local_shell_open_in_file_manager();
    return table.local_shell_open_in_finder();
}

QString LocalClientMessages::openInTerminalFailureMessage(const AppLocalizations& table)
{
    return table.local_shell_open_terminal_failed_macos();
}

QString LocalClientMessages::openInFileManagerFailureMessage(const AppLocalizations& table, core::Platform platform)
{
    // Splits the platforms as openInFileManagerLabel does, so the error names the same program as
    // the button that led to it.
    if (platform != core::Platform::macOs)
        return table.local_shell_open_folder_failed_file_manager();
    return table.local_shell_open_folder_failed_finder();
}

QString LocalClientMessages::workspaceRootOpenFailureMessage(const AppLocalizations& table, core::Platform platform)
{
    // The same split again, with messages for the workspace root instead of a single folder.
    if (platform != core::Platform::macOs)
        return table.local_shell_open_workspace_failed_file_manager();
    return table.local_shell_open_workspace_failed_finder();
}

QString LocalClientMessages::brewInstallConfirmBody(const AppLocalizations& table, core::Platform platform)
{
    // Every platform other than macOS gets the Linux text.
    if (platform != core::Platform::macOs)
        return table.local_brew_install_confirm_body_linux();
    return table.local_brew_install_confirm_body();
}

} // namespace corvane::l10n
