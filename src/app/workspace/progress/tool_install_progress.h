#pragma once

#include "install_progress_step.h"

#include "workspace/models/workspace_enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::workspace {

// One event of a long operation: a progress line (state running) or the
// final message (success, failure or cancelled).
class ToolInstallProgress final {
public:
    // The one user-action marker: the user must open Docker Desktop and
    // confirm it.
    static inline const QString dockerDesktopConfirmAction = QStringLiteral("docker-desktop-confirm");

    ToolInstallProgress() = default;
    ToolInstallProgress(QString message, DeveloperToolInstallState state, QList<InstallProgressStep> steps = {},
        std::optional<QString> userAction = {});

    const QString& message() const { return m_message; }
    DeveloperToolInstallState state() const { return m_state; }
    // The session's steps when the event was sent; empty for sessions
    // without steps.
    const QList<InstallProgressStep>& steps() const { return m_steps; }
    const std::optional<QString>& userAction() const { return m_userAction; }

    bool isFinal() const { return m_state != DeveloperToolInstallState::running; }
    bool needsDockerDesktopConfirmation() const;

private:
    QString m_message;
    DeveloperToolInstallState m_state = DeveloperToolInstallState::running;
    QList<InstallProgressStep> m_steps;
    std::optional<QString> m_userAction;
};

// The outcome of a session as its consumer counts it: the state of the last
// event that is not running; failure when the stream ended without one.
class ToolInstallOutcome final {
public:
    void record(const ToolInstallProgress& event);
    DeveloperToolInstallState result() const;
    // A final event has been seen.
    bool hasFinalState() const { return m_lastFinalState.has_value(); }

private:
    std::optional<DeveloperToolInstallState> m_lastFinalState;
};

} // namespace corvane::workspace
