#pragma once

#include "workspace/process/process_context.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::workspace {

// Tells whether a path lies in the user's cloud-synced documents folder,
// where the app refuses to keep the workspace. The canonical form comes from
// a short Swift program (symbolic links resolved, also for a path that does
// not exist yet below a linked folder), with a file-system fallback.
class MacOsICloudPath final {
public:
    static inline const QString syncedFolderMarker = QStringLiteral("Mobile Documents/com~apple~CloudDocs");

    explicit MacOsICloudPath(ProcessContext context);
    Q_DISABLE_COPY_MOVE(MacOsICloudPath)

    QCoro::Task<bool> isICloudSyncedPath(QString path);
    QCoro::Task<std::optional<QString>> resolveCanonicalPath(QString path);

    // Child process output as text (UTF-8).
    static QString decodeOutput(const QByteArray& output);
    // The canonical form from the file system alone.
    static QString resolveCanonicalPathFallback(const QString& path);

    void setProbeTimeLimitForTesting(std::chrono::milliseconds limit) { m_probeTimeLimit = limit; }

private:
    ProcessContext m_context;
    std::chrono::milliseconds m_probeTimeLimit;
};

} // namespace corvane::workspace
