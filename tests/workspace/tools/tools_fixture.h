#pragma once

#include "fake_tool_kit.h"

#include "platform/plugins/memory_preference_store.h"
#include "workspace/extension/cv_cli_update_check.h"
#include "workspace/extension/editor_extension_inspection.h"
#include "workspace/extension/extension_update_check.h"
#include "workspace/tools/developer_tools.h"
#include "workspace/tools/tool_status_cache.h"

#include <chrono>
#include <memory>

namespace corvane::testing {

// The cv CLI's version check as the tests want it: the result it gives, and
// the labels it was asked about.
class FakeCvCliUpdate final : public workspace::CvCliUpdateCheck {
public:
    QCoro::Task<std::optional<workspace::CvCliVersionCheckResult>> checkForUpdate(
        std::optional<QString> installedLabel) override;

    std::optional<workspace::CvCliVersionCheckResult> result;
    QList<std::optional<QString>> asked;
};

class FakeExtensionUpdate final : public workspace::ExtensionUpdateCheck {
public:
    QCoro::Task<std::optional<workspace::VscodePluginVersionCheckResult>> checkForUpdate(
        std::optional<QString> installedVersion) override;

    std::optional<workspace::VscodePluginVersionCheckResult> result;
    QList<std::optional<QString>> asked;
};

// The editor extension service's answers.
class FakeEditorExtensions final : public workspace::EditorExtensionInspection {
public:
    QCoro::Task<> migrateLegacyCodeServerExtensionIfNeeded() override;
    QCoro::Task<QList<workspace::EditorExtensionStatus>> inspectEditorExtensionStatuses() override;
    QCoro::Task<std::optional<QString>> getHighestInstalledExtensionVersion() override;

    QList<workspace::EditorExtensionStatus> editors;
    std::optional<QString> highestVersion;
    int migrations = 0;
};

// DeveloperTools on a FakeToolKit: its own HOME, PATH (the kit's bin folder,
// without "which", so that only the fixed candidate paths are found) and
// fixture root, memory preferences, and fakes of the extension service and
// the version checks. Set things up, then call build().
class ToolsFixture final {
public:
    ToolsFixture();

    workspace::DeveloperTools& build(std::chrono::milliseconds probeLimit = std::chrono::seconds(15),
        std::chrono::milliseconds dockerDaemonLimit = std::chrono::seconds(8));
    workspace::DeveloperTools& tools() { return *m_tools; }

    // A fake at a fixed system path such as "/opt/homebrew/bin/git".
    FakeTool& addSystemTool(const QString& absolutePath) { return kit.addTool(absolutePath); }

    FakeToolKit kit;
    // macOS unless a test says otherwise before build().
    workspace::ProcessContext::Platform platform = workspace::ProcessContext::Platform::macOs;
    platform::MemoryPreferenceStore preferences;
    workspace::ToolStatusCache cache { preferences };
    workspace::GitIdentity workspaceIdentity;
    int identityReads = 0;
    std::shared_ptr<FakeCvCliUpdate> cvUpdates = std::make_shared<FakeCvCliUpdate>();
    std::shared_ptr<FakeExtensionUpdate> extensionUpdates = std::make_shared<FakeExtensionUpdate>();
    std::shared_ptr<FakeEditorExtensions> extensions = std::make_shared<FakeEditorExtensions>();

private:
    std::unique_ptr<workspace::DeveloperTools> m_tools;
};

} // namespace corvane::testing
