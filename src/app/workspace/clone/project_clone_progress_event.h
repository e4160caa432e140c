#pragma once

#include "workspace/progress/install_progress_step.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

// One output line of the clone script read back as the state of one
// repository's step.
class ProjectCloneProgressEvent final {
public:
    ProjectCloneProgressEvent(QString stepLabel, InstallProgressStepStatus status);

    // The relative local path of the repository the line speaks of.
    const QString& stepLabel() const { return m_stepLabel; }
    InstallProgressStepStatus status() const { return m_status; }

private:
    QString m_stepLabel;
    InstallProgressStepStatus m_status;
};

// The event of a line: the longest of the relative paths that the line
// names as a whole path (not as a piece of a longer path or name; the first
// of equally long ones), with the line's status; none when it names no path
// or the line has no status.
std::optional<ProjectCloneProgressEvent> parseProjectCloneProgressLine(
    const QString& line, const QStringList& relativePaths);

// Tested in this order: starts with "Übersprungen" skipped; contains
// "fehlgeschlagen" failed; starts with "Abgeschlossen" done; starts with
// "Klonen:" or "Aktualisiere:" running; else none.
std::optional<InstallProgressStepStatus> cloneProgressStatusFromLine(const QString& line);

// The trimmed line starts with "Klonen fehlgeschlagen" or "Aktualisieren
// fehlgeschlagen".
bool isProjectCloneFailureLogLine(const QString& line);

} // namespace corvane::workspace
