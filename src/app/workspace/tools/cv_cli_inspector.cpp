/*
 * Builds the status row of the cv command-line tool. The version output from the probe serves
 * three purposes: it shows that the tool answers, it gives the version for the update check, and
 * it becomes the label of a row that is ready. The checks run in the order missing, update, PATH,
 * and each of the first two ends the inspection when it applies.
 */
#include "cv_cli_inspector.h"

#include "cv_cli_probe.h"

#include "workspace/extension/cv_cli_update_check.h"
#include "workspace/process/executable_lookup.h"

namespace corvane::workspace {

CvCliInspector::CvCliInspector(ToolProbes probes, const CvCliProbe& cv, CvCliUpdateCheck& updates)
    : m_probes(probes)
    , m_cv(cv)
    , m_updates(updates)
{
}

ToolDescription CvCliInspector::description()
{
    // The id is the same constant the probe runs with "--version", so the row and the probe name
    // the same command.
    return { QStringLiteral("Corvane CLI"), CvCliProbe::toolId, DeveloperToolCategory::system,
        QStringLiteral("cv CLI installieren"),
        QStringLiteral("Startet lokale Dev-Server (cv run-local), listet Geräte und validiert Commits"), true };
}

QCoro::Task<DeveloperToolStatus> CvCliInspector::inspect() const
{
    DeveloperToolStatus::Fields fields = description().fields();
    const std::optional<QString> output = co_await m_cv.readCvCliVersionOutput();
    // Just a missing output ends here. A blank one goes on, and then the update check is asked
    // without a local version.
    if (!output) {
        fields.versionLabel = QStringLiteral("Nicht gefunden");
        co_return DeveloperToolStatus(std::move(fields));
    }
    fields.executablePath = co_await m_probes.lookup.resolveToolPath(fields.executable);
    const std::optional<QString> local = CvCliProbe::parseCvCliVersion(*output);
    const std::optional<CvCliVersionCheckResult> update = co_await m_updates.checkForUpdate(local);
    if (update) {
        fields.versionLabel
            = QStringLiteral("Update verfügbar (%1 → %2)").arg(update->localVersion, update->remoteVersion);
        fields.installLabel = QStringLiteral("cv CLI aktualisieren");
        fields.needsAttention = true;
        fields.infoText = QStringLiteral("Eine neuere Version der cv CLI ist verfügbar. Die Installation aktualisiert "
                                         "die CLI auf die neueste Version.");
        fields.metadata = {
            { DeveloperToolStatus::cvUpdateKey, QStringLiteral("true") },
            { QStringLiteral("cv_local_version"), update->localVersion },
            { QStringLiteral("cv_remote_version"), update->remoteVersion },
        };
        // Leaves before installed is set, so a tool with a pending update is not marked as
        // installed here, and the start-up files are not read for it.
        co_return DeveloperToolStatus(std::move(fields));
    }
    fields.installed = true;
    const bool onPath = co_await m_cv.cvCliDefaultShellPathIsConfigured();
    if (onPath) {
        fields.versionLabel = versionLine(output);
    } else {
        // The tool has answered, so the row stays installed; the label and needsAttention ask for
        // the PATH entry instead of a new installation.
        fields.versionLabel = QStringLiteral("Shell-PATH fehlt");
        fields.installLabel = QStringLiteral("Konfigurieren");
        fields.needsAttention = true;
        fields.infoText = QStringLiteral("Die cv CLI ist installiert, aber ihr Verzeichnis fehlt in der "
                                         "PATH-Konfiguration der Standard-Shell (bash/zsh). Die Corvane trägt den "
                                         "Eintrag nach.");
    }
    co_return DeveloperToolStatus(std::move(fields));
}

} // namespace corvane::workspace
