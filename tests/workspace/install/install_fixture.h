#pragma once

#include "fake_tool_kit.h"

#include "platform/plugins/memory_preference_store.h"
#include "workspace/extension/editor_extension_installation.h"
#include "workspace/install/install_step.h"
#include "workspace/install/tool_install_setup.h"
#include "workspace/process/privileged_shell.h"
#include "workspace/progress/tool_install_progress.h"
#include "workspace/progress/tool_install_session.h"
#include "workspace/service/developer_workspace_service.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace corvane::testing {

// The administrator dialog and the Terminal as a test wants them: no cached
// sudo rights and no dialog, so a missing tool goes to the Terminal, which
// accepts the command (and is recorded) but installs nothing. (Whether
// Homebrew is there, the app's lookup says: a fake brew on PATH.)
class FakePrivilegedShell final : public workspace::PrivilegedShell {
public:
    QCoro::Task<int> runElevatedShellScript(QString, workspace::LineCallback, workspace::ProcessCallback) override;
    QCoro::Task<bool> openElevatedTerminalScript(QString script, QString command, workspace::LineCallback) override;
    QCoro::Task<bool> canUsePrivilegedDialog() override;
    QCoro::Task<bool> isAdministrator() override;
    QCoro::Task<bool> hasCachedSudoCredentials() override;
    QCoro::Task<bool> openManualHomebrewInstallTerminal() override;
    QString passwordDialogNotice(const QString& subject) const override;

    QStringList terminalCommands;
    int manualHomebrewTerminals = 0;
};

// The editor extension service's install and removal: the result lines it
// gives, and the editor lists the services were built for.
class FakeExtensionInstallation final : public workspace::EditorExtensionInstallation {
public:
    QCoro::Task<QStringList> installInAvailableEditors(bool forceReinstall, ProgressCallback onProgress) override;
    QCoro::Task<QStringList> uninstallFromAvailableEditors(ProgressCallback onProgress) override;

    QStringList installResults;
    QStringList removalResults;
    QList<bool> installs; // forceReinstall of each install call
    int removals = 0;
};

// A workspace service for the install tests on a FakeToolKit: memory
// preferences, a fake privileged shell with short waits, download addresses
// that a fake curl serves from fixtures, a fake extension service, and the
// real bash, coreutils, python3, flock and unzip. The platform is macOS
// unless a test says otherwise before build().
class InstallFixture final {
public:
    InstallFixture();
    ~InstallFixture();
    Q_DISABLE_COPY_MOVE(InstallFixture)

    static inline const QString manifestUrl = QStringLiteral("https://homepage.test/cv-cli-version.json");

    workspace::DeveloperWorkspaceService& build();
    workspace::DeveloperWorkspaceService& service() { return *m_service; }

    // What the fake curl answers for an address: writes the body to its
    // output file and ends with the exit code; any other address fails
    // like an HTTP 404 (exit code 22).
    void serve(const QString& url, const QByteArray& body, int exitCode = 0);
    // The addresses curl was asked for, in order.
    QStringList downloadedUrls() const;

    // What the fake uname answers to -s and -m (Darwin and arm64 at first).
    void setMachine(const QString& kernel, const QString& machine);

    // Fakes that answer every call with exit code 0: brew (and "brew
    // --prefix asdf" with nothing), asdf.
    void addHomebrew();
    void addAsdf();

    // Runs a script the way the install steps run (bash, with the Homebrew
    // line first) and gives its exit code and output lines.
    struct ScriptRun {
        int exitCode = -1;
        QStringList lines;
    };
    ScriptRun runScript(const QString& script);
    ScriptRun runStep(const workspace::InstallStep& step) { return runScript(step.script); }

    // The programs of the bin folder (real ones and fakes) also in the
    // system's folder /usr/bin, where a script that runs as root finds its
    // commands.
    void provideToRoot(const QStringList& names);

    // The arguments of every call of a fake tool, in order.
    QList<QStringList> callsOf(const QString& tool) const;

    QString homeFile(const QString& relativePath) const { return kit.home() + QLatin1Char('/') + relativePath; }
    QByteArray readHomeFile(const QString& relativePath) const;

    FakeToolKit kit;
    platform::MemoryPreferenceStore preferences;
    workspace::ProcessContext::Platform platform = workspace::ProcessContext::Platform::macOs;
    std::shared_ptr<FakePrivilegedShell> shell = std::make_shared<FakePrivilegedShell>();
    std::shared_ptr<FakeExtensionInstallation> extensions = std::make_shared<FakeExtensionInstallation>();
    QList<QStringList> extensionEditorLists;
    workspace::ToolInstallSetup setup;

private:
    QMap<QString, QPair<QString, int>> m_downloads;
    int m_served = 0;
    std::unique_ptr<workspace::DeveloperWorkspaceService> m_service;
};

// Every event of a session, read to the end of its stream.
QList<workspace::ToolInstallProgress> collect(const workspace::ToolInstallSession& session);
// The same, cancelling the session (twice, as an impatient user does) when
// an event with that message arrives.
QList<workspace::ToolInstallProgress> collectCancellingAt(
    const workspace::ToolInstallSession& session, const QString& message);
QStringList messages(const QList<workspace::ToolInstallProgress>& events);
// The messages of the events that announce a step ("Starte: " + label).
QStringList startedSteps(const QList<workspace::ToolInstallProgress>& events);

} // namespace corvane::testing
