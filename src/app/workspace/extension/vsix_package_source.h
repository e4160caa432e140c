#pragma once

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

namespace corvane::workspace {

// The extension package for one install.
struct VsixPackage {
    QString path;
    // A download in a temporary folder of its own, which goes after use; a
    // package of this computer's share folders stays.
    bool downloaded = false;
};

// Where the Corvane extension package comes from: a copy installed with the
// system (used in place), else a download into a new temporary folder.
class VsixPackageSource final {
public:
    using Progress = std::function<void(const QString&)>;

    VsixPackageSource(ProcessContext context, std::chrono::milliseconds downloadLimit);

    // Raises core::AppException with a text for the user when there is no
    // local package and the download fails (no address, an address that is
    // not https, no answer, a status other than 200, a file that cannot be
    // written).
    QCoro::Task<VsixPackage> resolve(QString url, Progress onProgress) const;

    // Deletes the temporary folder of a downloaded package; errors are
    // ignored. A package from the share folders is left alone.
    static void deleteIfDownloaded(const VsixPackage& package);
    static bool isDownloadedTempVsix(const QString& path);

    // The package is installed as it comes: only https, or http to this
    // computer's loopback, is accepted. Raises core::AppException otherwise.
    static void checkDownloadUrl(const QString& url);

private:
    QCoro::Task<QString> download(QString url) const;

    ProcessContext m_context;
    std::chrono::milliseconds m_downloadLimit;
};

} // namespace corvane::workspace
