/*
 * Reads the clone script's printed lines back into step states. parseProjectCloneProgressLine
 * first finds the repository folder a line names, then asks cloneProgressStatusFromLine for the
 * state, and gives an event only when both are found. The German words tested here must match
 * those CloneScriptBuilder prints.
 */
#include "project_clone_progress_event.h"

#include <utility>

namespace corvane::workspace {

ProjectCloneProgressEvent::ProjectCloneProgressEvent(QString stepLabel, InstallProgressStepStatus status)
    : m_stepLabel(std::move(stepLabel))
    , m_status(status)
{
}

namespace {

// A character that continues a folder name or path.
bool continuesClonePath(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.')
        || c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Whether the path stands in the line as a whole: not as a part of a longer
// path or name (the "shop" of "acme/shop/web.git" names no repository).
bool namesWholePath(const QString& line, const QString& path)
{
    // The search goes on after a hit inside a longer path: in "Klonen: acme/web.git -> web" the
    // first "web" is rejected and the last one counts.
    for (qsizetype at = line.indexOf(path); at >= 0; at = line.indexOf(path, at + 1)) {
        const qsizetype after = at + path.size();
        const bool openBefore = at == 0 || !continuesClonePath(line.at(at - 1));
        // The end of the line is tested first, which keeps the index in range.
        const bool openAfter = after == line.size() || !continuesClonePath(line.at(after));
        if (openBefore && openAfter)
            return true;
    }
    return false;
}

} // namespace

std::optional<ProjectCloneProgressEvent> parseProjectCloneProgressLine(
    const QString& line, const QStringList& relativePaths)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString* match = nullptr;
    for (const QString& path : relativePaths) {
        // A space does not continue a path, so "web" also stands whole in "Abgeschlossen: web
        // app"; taking the longest picks "web app" when both are listed. Empty paths are skipped
        // because an empty text is found in every line.
        if (!path.isEmpty() && namesWholePath(trimmed, path) && (!match || path.size() > match->size()))
            match = &path;
    }
    if (!match)
        return std::nullopt;
    // Git's own output may name a folder without any of the status words; such a line changes no
    // step.
    const std::optional<InstallProgressStepStatus> status = cloneProgressStatusFromLine(trimmed);
    if (!status)
        return std::nullopt;
    return ProjectCloneProgressEvent(*match, *status);
}

std::optional<InstallProgressStepStatus> cloneProgressStatusFromLine(const QString& line)
{
    // Goes before the failure test, so a skipped folder with "fehlgeschlagen" in its name is not
    // read as failed. The line must come trimmed, as the start is compared.
    if (line.startsWith(QStringLiteral("Übersprungen")))
        return InstallProgressStepStatus::skipped;
    if (line.contains(QStringLiteral("fehlgeschlagen")))
        return InstallProgressStepStatus::failed;
    if (line.startsWith(QStringLiteral("Abgeschlossen")))
        return InstallProgressStepStatus::done;
    // The colon belongs to the test: it keeps "Klonen" lines that report something else from
    // counting as running.
    if (line.startsWith(QStringLiteral("Klonen:")) || line.startsWith(QStringLiteral("Aktualisiere:")))
        return InstallProgressStepStatus::running;
    return std::nullopt;
}

bool isProjectCloneFailureLogLine(const QString& line)
{
    // Narrower than the failed status, which accepts "fehlgeschlagen" anywhere in a line.
    // ProjectCloner uses this test to choose the lines it logs as errors.
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QStringLiteral("Klonen fehlgeschlagen"))
        || trimmed.startsWith(QStringLiteral("Aktualisieren fehlgeschlagen"));
}

} // namespace corvane::workspace
