#pragma once

#include "docker_inspector.h"
#include "git_tool_inspector.h"

#include <chrono>
#include <memory>

namespace corvane::workspace {

class CvCliUpdateCheck;
class EditorExtensionInspection;
class ExtensionUpdateCheck;

// What the tool inspection asks outside itself. An empty member takes the
// built-in one.
struct ToolInspectionSetup {
    // The workspace Git identity.
    GitIdentitySource gitIdentity;
    std::shared_ptr<CvCliUpdateCheck> cvCliUpdates;
    std::shared_ptr<ExtensionUpdateCheck> extensionUpdates;
    std::shared_ptr<EditorExtensionInspection> editorExtensions;
    std::chrono::milliseconds dockerDaemonLimit = DockerInspector::defaultDaemonLimit;
};

} // namespace corvane::workspace
