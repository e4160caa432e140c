#pragma once

#include "workspace/process/process_context.h"
#include "workspace/process/process_result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::workspace {

// Runs an editor's command-line tool. For code-server the extensions folder
// that the app's code-server instances share is put before the arguments,
// and the pseudo tool "docker:code-server" runs in a one-shot container.
class EditorCommandRunner final {
public:
    // The shared extensions folder of code-server, or none.
    using DirectoryResolver = std::function<QCoro::Task<std::optional<QString>>()>;
    // A code-server command line in a container, with its limit.
    using ContainerRunner = std::function<QCoro::Task<ProcessResult>(QStringList, std::chrono::milliseconds)>;

    static inline const QString dockerCodeServer = QStringLiteral("docker:code-server");
    // The error of a run in the container when there is none.
    static QString containerUnavailableMessage()
    {
        return QStringLiteral("Code-Server im Container ist nicht verfügbar.");
    }

    // Empty functions: no shared folder, no container.
    EditorCommandRunner(ProcessContext context, DirectoryResolver sharedExtensionsDirectory,
        ContainerRunner runInContainer, std::chrono::milliseconds terminationGrace);

    // Whether the tool is code-server's (also the container's).
    static bool isCodeServerCli(const QString& path);

    // The tool with the arguments, without a shell (a tool script inside an
    // application bundle runs through bash). A run past the limit is ended
    // (SIGTERM, SIGKILL after the grace) and raises EditorCommandTimeout; a
    // tool that cannot start raises ProcessStartError.
    QCoro::Task<ProcessResult> run(QString path, QStringList arguments, std::chrono::milliseconds timeout,
        bool useSharedExtensionsDirectory = true) const;

private:
    QCoro::Task<QStringList> withCodeServerExtensionsDirectory(
        QString path, QStringList arguments, bool useShared) const;

    ProcessContext m_context;
    DirectoryResolver m_sharedExtensionsDirectory;
    ContainerRunner m_runInContainer;
    std::chrono::milliseconds m_terminationGrace;
};

} // namespace corvane::workspace
