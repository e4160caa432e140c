#pragma once

#include "editor_cli_resolver.h"
#include "editor_command_runner.h"
#include "editor_extension_inspection.h"
#include "editor_extension_status.h"
#include "vsix_package_source.h"

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::workspace {

struct CorvaneExtensionLimits {
    // Listing the installed extensions.
    std::chrono::milliseconds listing = std::chrono::seconds(15);
    std::chrono::milliseconds install = std::chrono::seconds(60);
    std::chrono::milliseconds codeServerInstall = std::chrono::seconds(180);
    std::chrono::milliseconds uninstall = std::chrono::seconds(60);
    // Between SIGTERM and SIGKILL for a tool past its limit.
    std::chrono::milliseconds terminationGrace = std::chrono::milliseconds(500);
    std::chrono::milliseconds manifest = std::chrono::seconds(10);
    std::chrono::milliseconds download = std::chrono::seconds(10);
};

// Installs, finds and removes the Corvane editor extension ("quelbrook.corvane")
// in VS Code, Cursor, Antigravity and code-server, through each editor's
// command-line tool; code-server works in the extensions folder that the
// app's code-server instances share. No operation raises for an editor's
// failure: a missing tool, a failing or hanging run and a failed download
// become result lines (German, passed on as progress texts) or statuses, and
// the other editors are still handled. Keeps no state between calls.
class CorvaneExtensionService final : public EditorExtensionInspection {
public:
    using Progress = std::function<void(const QString&)>;
    // Stops every code-server instance of the app before code-server installs.
    using CodeServerStopper = std::function<QCoro::Task<>()>;

    static inline const QString extensionId = QStringLiteral("quelbrook.corvane");

    struct Setup {
        // CORVANE_VSCODE_VSIX_URL; empty when unset.
        QString fallbackPackageUrl;
        QStringList editors = defaultEditors();
        // Empty functions: no shared folder, no instances to stop, no
        // container.
        EditorCommandRunner::DirectoryResolver sharedExtensionsDirectory;
        CodeServerStopper stopCodeServers;
        EditorCommandRunner::ContainerRunner runInContainer;
        ProcessContext processContext;
        CorvaneExtensionLimits limits;
    };

    struct InstallOptions {
        // None: the service's editors.
        std::optional<QStringList> editorExecutables;
        bool forceReinstall = false;
        Progress onProgress;
    };

    static QStringList defaultEditors();

    explicit CorvaneExtensionService(Setup setup);
    Q_DISABLE_COPY_MOVE(CorvaneExtensionService)

    const QStringList& editors() const { return m_editors; }

    // One status per editor, in the service's order.
    QCoro::Task<QList<EditorExtensionStatus>> inspectEditorExtensionStatuses() override;
    // The highest installed version over all editors (the first of equal
    // ones), or none.
    QCoro::Task<std::optional<QString>> getHighestInstalledExtensionVersion() override;
    // One result line per editor whose tool was found. The package is
    // fetched only when an editor needs it: the installed version is older
    // than the homepage's, unknown, or the install is forced.
    QCoro::Task<QStringList> installInAvailableEditors(InstallOptions options) const;
    // One result line per editor whose tool was found.
    QCoro::Task<QStringList> uninstallFromAvailableEditors(Progress onProgress) const;
    // Moves an extension that only code-server's own default folder holds
    // into the shared folder (the old copy stays).
    QCoro::Task<> migrateLegacyCodeServerExtensionIfNeeded() override;

private:
    struct InstallTarget {
        QString editor;
        QString cliPath;
        std::optional<QString> installedVersion;
    };
    struct RemoteInstallInfo {
        std::optional<QString> version;
        std::optional<QString> downloadUrl;
    };

    QCoro::Task<std::optional<QString>> readInstalledExtensionVersion(QString path, bool useShared) const;
    QCoro::Task<std::optional<QString>> getInstalledExtensionVersion(QString path) const;
    // Whether the editor's extension list holds the extension: none where
    // no list can be read.
    QCoro::Task<std::optional<bool>> readExtensionListed(QString path) const;
    // Whether the editor holds the extension: a version in its list, else
    // its id in the plain list; none where no list can be read.
    QCoro::Task<std::optional<bool>> readExtensionPresence(QString path) const;
    QCoro::Task<bool> isExtensionInstalled(QString path) const;
    QCoro::Task<std::optional<RemoteInstallInfo>> fetchRemoteInstallInfo() const;
    QCoro::Task<QString> installForEditor(InstallTarget target, QString packagePath) const;
    QCoro::Task<QString> uninstallForEditor(QString editor, QString path) const;

    QString m_fallbackPackageUrl;
    QStringList m_editors;
    CodeServerStopper m_stopCodeServers;
    CorvaneExtensionLimits m_limits;
    EditorCliResolver m_resolver;
    EditorCommandRunner m_runner;
    VsixPackageSource m_packages;
};

} // namespace corvane::workspace
