#pragma once

#include "demo_scenario.h"

namespace corvane::testing {

// Writes what a workspace's provisioning leaves for the app into the
// configuration folder of `home` ("Library/Application Support/corvane"):
// "workspace-context.json" (the workspace id and the backend URL) and the
// bootstrap and agent token files, readable by the owner only. Raises
// core::AppException when a file cannot be written.
void writeDemoWorkspaceFiles(const QString& home, const DemoScenario::Workspace& workspace, const QString& backendUrl);

} // namespace corvane::testing
