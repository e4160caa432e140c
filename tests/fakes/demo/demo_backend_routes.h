#pragma once

#include "demo_scenario.h"

namespace corvane::testing {

class FakeBackend;

// What the demo's backend answers beyond the fake backend's own routes: the
// Git server settings ("/auth/gitlab/config", pointing at the demo Git
// server), this computer's Git token ("/my/gitlab-tokens/ensure-native-app",
// for a signed-in user), the workspace agent's reports and configuration
// (with the scenario workspace's agent token) and the computer heartbeat
// (with the token of the computer registration).
void installDemoBackendRoutes(FakeBackend& backend, const DemoScenario& scenario, const QString& gitBaseUrl);

} // namespace corvane::testing
