#pragma once

#include "core/ordered_json_object.h"

#include <QString>

#include <optional>

namespace corvane::remote {

// One project's code-server on this computer, as the controller lists it and
// keeps it in its state file.
struct CodeServerInstance {
    static inline const QString running = QStringLiteral("running");
    static inline const QString stopped = QStringLiteral("stopped");

    QString projectId; // the slug when no id was known
    QString projectSlug; // trimmed, never empty
    int upstreamPort = 0; // loopback port of the code-server
    QString status; // running or stopped
    QString url; // public URL of the instance
    std::optional<QString> workspacePath; // the folder code-server opens
    std::optional<QString> lastError; // never set
    std::optional<qint64> processId; // while running
    std::optional<QString> containerName; // carried through the state file only
    // The process group of the running code-server and what it started;
    // kept in the state file (for a later run to end), not in the JSON
    // below.
    std::optional<qint64> processGroupId;
    // The start time of the running code-server's process
    // (workspace::processStartTime): with its arguments, what proves that a
    // process with the recorded id is still that code-server. Kept in the
    // state file, not in the JSON below.
    std::optional<qint64> processStartTime;

    bool isRunning() const { return status == running; }

    // The same project and port, stopped, without process, group, start
    // time, error or container.
    CodeServerInstance stoppedCopy() const;

    // The members in the order above; "workspacePath" only when set,
    // "lastError", "processId" and "containerName" always (null when empty).
    core::OrderedJsonObject toJson() const;

    bool operator==(const CodeServerInstance&) const = default;
};

} // namespace corvane::remote
