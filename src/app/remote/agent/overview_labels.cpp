/*
 * Copies one language's messages into a plain struct, which then answers lookups by key and turns
 * itself into JSON. forLanguage() does all the filling; afterwards the struct holds its own
 * strings and no longer needs the message table. The keyed texts are lists of pairs rather than
 * hashes: a lookup walks the list from the front, and mapJson() inserts the entries in the order
 * written here.
 */
#include "overview_labels.h"

#include "l10n/app_localizations.h"
#include "remote/overview_language.h"

namespace corvane::remote {

namespace {

// The first match wins. A missing key gives an empty string, which looks the same as an entry with
// an empty text; callers that need a fallback ask contains() first.
QString lookup(const OverviewLabels::TextMap& map, const QString& key)
{
    for (const auto& [name, text] : map) {
        if (name == key)
            return text;
    }
    return {};
}

bool contains(const OverviewLabels::TextMap& map, const QString& key)
{
    for (const auto& entry : map) {
        if (entry.first == key)
            return true;
    }
    return false;
}

} // namespace

OverviewLabels OverviewLabels::forLanguage(const QString& language)
{
    // The resolved code, not the argument, picks the table and is stored as the language, so the
    // two agree even when the argument was unknown. The table is used unchecked below: every code
    // the resolver returns must have one.
    const QString code = resolveOverviewLanguage(language);
    const std::unique_ptr<l10n::AppLocalizations> table = l10n::lookupAppLocalizations(code);
    const l10n::AppLocalizations& m = *table;
    OverviewLabels labels;
    labels.language = code;
    labels.title = m.local_remote_development_title();
    labels.subtitle = m.local_remote_overview_subtitle();
    labels.userLabel = m.local_remote_overview_user_label();
    labels.organizationLabel = m.local_remote_overview_organization_label();
    labels.hostLabel = m.local_remote_overview_host_label();
    labels.emptyProjects = m.local_remote_overview_empty_projects();
    labels.start = m.local_action_start();
    labels.clone = m.local_action_clone_project();
    labels.stop = m.local_remote_overview_stop();
    labels.open = m.local_action_open();
    labels.close = m.local_remote_overview_close();
    // Passed where a project's name would go, so the marker itself ends up in the text at the
    // place the language's sentence wants it. No project is known yet when the labels are built.
    const QString project = QStringLiteral("{project}");
    labels.actions = {
        { QStringLiteral("failed"), m.local_remote_overview_action_failed() },
        { QStringLiteral("agentOffline"), m.local_remote_overview_agent_offline() },
        { QStringLiteral("missingDependencies"), m.local_remote_overview_missing_dependencies() },
        { QStringLiteral("missingDependenciesTitle"), m.local_remote_overview_missing_dependencies_title() },
        { QStringLiteral("missingDependenciesBody"), m.local_remote_overview_missing_dependencies_body(project) },
        { QStringLiteral("missingDependenciesInstallHint"), m.local_remote_overview_missing_dependencies_hint() },
        { QStringLiteral("cloneInProgressTitle"), m.local_remote_overview_clone_in_progress_title() },
        { QStringLiteral("cloneInProgressMessage"), m.local_remote_overview_clone_in_progress_message(project) },
    };
    // Keys must be lower case, as statusLabel() lowers the status before it looks here.
    labels.statuses = {
        { QStringLiteral("running"), m.local_remote_overview_status_running() },
        { QStringLiteral("starting"), m.local_remote_overview_status_starting() },
        { QStringLiteral("stopped"), m.local_remote_overview_status_stopped() },
        { QStringLiteral("error"), m.local_remote_overview_status_error() },
    };
    // The system names are the same in every language; only "other" is translated. That entry must
    // stay, being osLabel()'s fallback.
    labels.osNames = {
        { QStringLiteral("macos"), QStringLiteral("macOS") },
        { QStringLiteral("windows"), QStringLiteral("Windows") },
        { QStringLiteral("linux"), QStringLiteral("Ubuntu") },
        { QStringLiteral("other"), m.local_remote_overview_os_other() },
    };
    return labels;
}

QString OverviewLabels::statusLabel(const QString& status) const
{
    // " Running " finds "running". A status without an entry comes back as it was given, with its
    // own case and spaces.
    const QString key = status.trimmed().toLower();
    return contains(statuses, key) ? lookup(statuses, key) : status;
}

QString OverviewLabels::osLabel(const QString& osKey) const
{
    // The key is compared as it is, without trimming or lowering: "macOS" would get the "other"
    // text.
    return contains(osNames, osKey) ? lookup(osNames, osKey) : lookup(osNames, QStringLiteral("other"));
}

QString OverviewLabels::action(const QString& key) const
{
    // An unknown key gives an empty string here, with no fallback text.
    return lookup(actions, key);
}

core::OrderedJsonObject OverviewLabels::toJson() const
{
    core::OrderedJsonObject json;
    // The language code is not among the entries, so a caller that needs it has to take it from
    // the struct. A new text field has to be added both here and in forLanguage().
    json.insert(QStringLiteral("title"), title)
        .insert(QStringLiteral("subtitle"), subtitle)
        .insert(QStringLiteral("userLabel"), userLabel)
        .insert(QStringLiteral("organizationLabel"), organizationLabel)
        .insert(QStringLiteral("hostLabel"), hostLabel)
        .insert(QStringLiteral("emptyProjects"), emptyProjects)
        .insert(QStringLiteral("start"), start)
        .insert(QStringLiteral("clone"), clone)
        .insert(QStringLiteral("stop"), stop)
        .insert(QStringLiteral("open"), open)
        .insert(QStringLiteral("close"), close)
        .insert(QStringLiteral("actions"), mapJson(actions))
        .insert(QStringLiteral("statuses"), mapJson(statuses))
        .insert(QStringLiteral("osNames"), mapJson(osNames));
    return json;
}

core::OrderedJsonObject OverviewLabels::mapJson(const TextMap& map)
{
    core::OrderedJsonObject json;
    for (const auto& [key, text] : map)
        json.insert(key, text);
    return json;
}

} // namespace corvane::remote
