/*
 * Sums up the state of the extension in several editors as one status row. The one-time migration
 * runs first, then the editor statuses are read and counted, and the update check gets the highest
 * installed version. The branches are ordered by priority: no editor, then an update, then how
 * many of the found editors have the extension. The per-editor details travel along in the
 * metadata, whichever branch sets the label.
 */
#include "corvane_extension_inspector.h"

#include "workspace/extension/editor_extension_inspection.h"
#include "workspace/extension/extension_update_check.h"

namespace corvane::workspace {

namespace {

// Shared by the rows for "in all editors" and "in some editors", where the same installation step
// applies.
const QString allEditorsInfo
    = QStringLiteral("Installiert oder aktualisiert die Corvane-Extension in allen verfügbaren "
                     "Editoren (VS Code, Cursor, Antigravity, Code-Server).");

} // namespace

CorvaneExtensionInspector::CorvaneExtensionInspector(
    EditorExtensionInspection& extensions, ExtensionUpdateCheck& updates)
    : m_extensions(extensions)
    , m_updates(updates)
{
}

ToolDescription CorvaneExtensionInspector::description()
{
    return { QStringLiteral("Corvane Extension"), QStringLiteral("corvane-extension"), DeveloperToolCategory::ide,
        QStringLiteral("Extension installieren"),
        QStringLiteral("VS-Code-Extension für VS Code, Cursor, Antigravity und Code-Server (Projekt-Workflows, "
                       "Services starten)"),
        false };
}

QString CorvaneExtensionInspector::extensionEditorMetadata(const QList<EditorExtensionStatus>& editors)
{
    QStringList entries;
    for (const EditorExtensionStatus& editor : editors) {
        QString entry = editor.editor + QLatin1Char('=');
        // Without a command-line tool the installed flag is not looked at, so such an editor reads
        // "unavailable" whatever the flag says.
        if (!editor.cliFound)
            entry += QStringLiteral("unavailable");
        else
            entry += editor.installed ? QStringLiteral("installed") : QStringLiteral("missing");
        // A path that is absent or blank adds no separator, so an entry has a "|" part exactly
        // when there is a path to show, as in "cursor=missing" against
        // "cursor=missing|/usr/bin/cursor".
        const QString path = editor.cliPath.value_or(QString()).trimmed();
        if (!path.isEmpty())
            entry += QLatin1Char('|') + path;
        entries.append(entry);
    }
    return entries.join(QLatin1Char(';'));
}

QCoro::Task<DeveloperToolStatus> CorvaneExtensionInspector::inspect()
{
    // The flag is set before the wait, so a second inspection that begins while the migration is
    // suspended does not start it again. That second call goes on without waiting for the first
    // one's migration.
    if (!m_migrationStarted) {
        m_migrationStarted = true;
        co_await m_extensions.migrateLegacyCodeServerExtensionIfNeeded();
    }
    const QList<EditorExtensionStatus> editors = co_await m_extensions.inspectEditorExtensionStatuses();

    DeveloperToolStatus::Fields fields = description().fields();
    if (!editors.isEmpty())
        fields.metadata.insert(QStringLiteral("extension_editors"), extensionEditorMetadata(editors));
    // The extension is counted just in editors whose tool was found, which keeps withExtension at
    // or below available. With four editors, three tools found and two of those with the
    // extension, the counts are 3 and 2, and without an update the label ends in "(2/3)".
    int available = 0;
    int withExtension = 0;
    for (const EditorExtensionStatus& editor : editors) {
        if (editor.cliFound) {
            ++available;
            if (editor.installed)
                ++withExtension;
        }
    }
    // This has to come before the comparison of the two counts: with no editor found both are 0,
    // and 0 == 0 would read as installed in all editors.
    if (available == 0) {
        fields.versionLabel = QStringLiteral("Keine Editoren gefunden");
        fields.installEnabled = false;
        fields.infoText = QStringLiteral("Installiert die Corvane-Extension in VS Code, Cursor, Antigravity und "
                                         "Code-Server. Mindestens ein Editor muss installiert sein.");
        co_return DeveloperToolStatus(std::move(fields));
    }

    const std::optional<QString> local = co_await m_extensions.getHighestInstalledExtensionVersion();
    const std::optional<VscodePluginVersionCheckResult> update = co_await m_updates.checkForUpdate(local);
    // An update outranks the counts, so a partly installed extension shows as an update too. This
    // branch does not set installed, even when all the editors have the extension.
    if (update) {
        fields.versionLabel
            = QStringLiteral("Update verfügbar (%1 → %2)").arg(update->localVersion, update->remoteVersion);
        fields.installLabel = QStringLiteral("Extension aktualisieren");
        fields.needsAttention = true;
        fields.infoText = QStringLiteral(
            "Eine neuere Version der Corvane-Extension ist verfügbar. Die Installation aktualisiert die Extension in "
            "allen verfügbaren Editoren (VS Code, Cursor, Antigravity, Code-Server).");
        fields.metadata.insert(DeveloperToolStatus::extensionUpdateKey, QStringLiteral("true"));
        fields.metadata.insert(QStringLiteral("extension_local_version"), update->localVersion);
        fields.metadata.insert(QStringLiteral("extension_remote_version"), update->remoteVersion);
    } else if (withExtension == available) {
        // The version is an extra here: "1.4.2" gives the suffix " (v1.4.2)", and without a
        // version the label ends after the word "installiert".
        const QString version = local.value_or(QString());
        fields.installed = true;
        fields.versionLabel = QStringLiteral("In allen Editoren installiert")
            + (version.isEmpty() ? QString() : QStringLiteral(" (v") + version + QLatin1Char(')'));
        fields.infoText = allEditorsInfo;
    } else if (withExtension == 0) {
        fields.versionLabel = QStringLiteral("Nicht installiert");
        fields.infoText
            = QStringLiteral("Installiert die Corvane-Extension in VS Code, Cursor, Antigravity und Code-Server.");
    } else {
        fields.versionLabel = QStringLiteral("Teilweise installiert (%1/%2)").arg(withExtension).arg(available);
        fields.needsAttention = true;
        fields.infoText = allEditorsInfo;
    }
    co_return DeveloperToolStatus(std::move(fields));
}

} // namespace corvane::workspace
