/*
 * Carries a single install event and reduces a series of them to one outcome.
 */
#include "tool_install_progress.h"

#include <utility>

namespace corvane::workspace {

ToolInstallProgress::ToolInstallProgress(QString message, DeveloperToolInstallState state,
    QList<InstallProgressStep> steps, std::optional<QString> userAction)
    : m_message(std::move(message))
    , m_state(state)
    , m_steps(std::move(steps))
    , m_userAction(std::move(userAction))
{
}

bool ToolInstallProgress::needsDockerDesktopConfirmation() const
{
    // An empty optional is unequal to the marker, so an event without an action gives false.
    return m_userAction == dockerDesktopConfirmAction;
}

void ToolInstallOutcome::record(const ToolInstallProgress& event)
{
    // Running events change nothing: success followed by a running line still gives success, while
    // a later final state replaces an earlier one.
    if (event.isFinal())
        m_lastFinalState = event.state();
}

DeveloperToolInstallState ToolInstallOutcome::result() const
{
    return m_lastFinalState.value_or(DeveloperToolInstallState::failure);
}

} // namespace corvane::workspace
