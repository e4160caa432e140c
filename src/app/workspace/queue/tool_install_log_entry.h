#pragma once

#include "workspace/models/workspace_enums.h"

#include <QDateTime>
#include <QString>

namespace corvane::workspace {

// One line of an install job's log: one per session event.
class ToolInstallLogEntry final {
public:
    ToolInstallLogEntry() = default;
    ToolInstallLogEntry(QString message, DeveloperToolInstallState state, QDateTime time);

    const QString& message() const { return m_message; }
    DeveloperToolInstallState state() const { return m_state; }
    // Local time when the entry was made.
    const QDateTime& time() const { return m_time; }

private:
    QString m_message;
    DeveloperToolInstallState m_state = DeveloperToolInstallState::running;
    QDateTime m_time;
};

} // namespace corvane::workspace
