/*
 * Plays back preset answers in place of the version checks and the editor extension service, and
 * builds the DeveloperTools under test on top of them. Fixture and tools share the fakes, so a
 * test can change answers and read the recorded calls after build(). The platform, by contrast, is
 * read once in build() and must be set before it.
 */
#include "tools_fixture.h"

namespace corvane::testing {

QCoro::Task<std::optional<workspace::CvCliVersionCheckResult>> FakeCvCliUpdate::checkForUpdate(
    std::optional<QString> installedLabel)
{
    asked.append(installedLabel);
    std::optional<workspace::CvCliVersionCheckResult> answer = result; // co_return moves from members
    co_return answer;
}

QCoro::Task<std::optional<workspace::VscodePluginVersionCheckResult>> FakeExtensionUpdate::checkForUpdate(
    std::optional<QString> installedVersion)
{
    asked.append(installedVersion);
    std::optional<workspace::VscodePluginVersionCheckResult> answer = result;
    co_return answer;
}

QCoro::Task<> FakeEditorExtensions::migrateLegacyCodeServerExtensionIfNeeded()
{
    ++migrations;
    co_return;
}

QCoro::Task<QList<workspace::EditorExtensionStatus>> FakeEditorExtensions::inspectEditorExtensionStatuses()
{
    QList<workspace::EditorExtensionStatus> answer = editors;
    co_return answer;
}

QCoro::Task<std::optional<QString>> FakeEditorExtensions::getHighestInstalledExtensionVersion()
{
    std::optional<QString> answer = highestVersion;
    co_return answer;
}

ToolsFixture::ToolsFixture() = default;

workspace::DeveloperTools& ToolsFixture::build(
    std::chrono::milliseconds probeLimit, std::chrono::milliseconds dockerDaemonLimit)
{
    workspace::ToolInspectionSetup setup;
    // Reads the identity at call time through `this`; the counter lets a test prove that it was
    // not consulted.
    setup.gitIdentity = [this]() -> QCoro::Task<workspace::GitIdentity> {
        ++identityReads;
        workspace::GitIdentity identity = workspaceIdentity;
        co_return identity;
    };
    setup.cvCliUpdates = cvUpdates;
    setup.extensionUpdates = extensionUpdates;
    setup.editorExtensions = extensions;
    setup.dockerDaemonLimit = dockerDaemonLimit;
    // A second build() destroys the previous tools, so references obtained earlier must not be
    // used after it.
    m_tools = std::make_unique<workspace::DeveloperTools>(
        kit.processContext(probeLimit).withPlatform(platform), cache, std::move(setup));
    return *m_tools;
}

} // namespace corvane::testing
