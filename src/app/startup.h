#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace corvane::platform {
class HostingView;
}

namespace corvane {

namespace core {
class ServiceRegistry;
}

// The app's start-up order and its composition root. Every service of the
// app is created here and nowhere else, and the screens are built on them
// here (ui::AppServices); the rest of the app receives its collaborators
// through its constructors.

// Fills the registry in its fixed order; each step completes before the next.
QCoro::Task<> registerSingletons(core::ServiceRegistry& registry, QStringList launchArguments);

// Workspace mode, before the first screen: signs the machine in, prepares the
// workspace and starts the agent. A failure is logged once and start-up goes
// on; the start-up screen repeats the steps. Meanwhile the credential store
// waits for the keyring at most preUiKeyringAnswerLimit in all: once it gave
// no answer, the phase's later operations fail at once.
QCoro::Task<> bootstrapWorkspaceAgentBeforeUi(core::ServiceRegistry& registry);
inline constexpr std::chrono::milliseconds preUiKeyringAnswerLimit = std::chrono::seconds(10);

// The guard around the workspace bootstrap's steps.
QCoro::Task<> runGuardedWorkspaceBootstrap(std::function<QCoro::Task<>()> steps);

// Local mode: the tray service; a failure is logged and start-up goes on.
QCoro::Task<> initializeTrayIconSafely(core::ServiceRegistry& registry);

// "<host name>-<user>-local-client", sent with the bootstrap exchange.
QString workspaceDeviceIdentifier();

// The app body, run inside the crash-reporting start-up; ends by handing the
// root view to the hosting view.
QCoro::Task<> appMain(QStringList launchArguments, platform::HostingView* view);

} // namespace corvane
