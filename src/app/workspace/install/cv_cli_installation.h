#pragma once

#include "workspace/models/developer_tool_status.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace corvane::workspace {

class CvCliInspector;
class CvCliProbe;
class ToolInstaller;
class ToolStatusCache;

// Installs the cv CLI without being asked where it is missing: Git's
// pre-commit hook of the workspace runs it, and commits fail without it.
class CvCliInstallation final {
public:
    using Log = std::function<void(const QString& line)>;
    using ShouldCancel = std::function<bool()>;

    // All must outlive this object and its runs.
    CvCliInstallation(const ToolInstaller& installer, const CvCliProbe& probe, const CvCliInspector& inspector,
        ToolStatusCache& cache);

    // True at once when cv answers; else runs an install session, hands its
    // trimmed messages to the log and answers whether cv answers at the end.
    // shouldCancel is asked at every event; true cancels the session. Never
    // raises.
    QCoro::Task<bool> ensureCvCliInstalled(Log log, ShouldCancel shouldCancel = {}) const;

    // The list unchanged unless it holds a cv status that is not installed
    // and the install succeeds; then the list with cv inspected anew, which
    // is also persisted.
    QCoro::Task<QList<DeveloperToolStatus>> autoInstallCvCliIfNeeded(QList<DeveloperToolStatus> tools) const;

private:
    const ToolInstaller& m_installer;
    const CvCliProbe& m_probe;
    const CvCliInspector& m_inspector;
    ToolStatusCache& m_cache;
};

} // namespace corvane::workspace
