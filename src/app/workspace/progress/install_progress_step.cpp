/*
 * Names the step states as text and builds steps; a change of status yields a new step and leaves
 * the old one as it was.
 */
#include "install_progress_step.h"

#include <utility>

namespace corvane::workspace {

QString valueName(InstallProgressStepStatus value)
{
    switch (value) {
    case InstallProgressStepStatus::pending:
        return QStringLiteral("pending");
    case InstallProgressStepStatus::running:
        return QStringLiteral("running");
    case InstallProgressStepStatus::done:
        return QStringLiteral("done");
    case InstallProgressStepStatus::failed:
        return QStringLiteral("failed");
    case InstallProgressStepStatus::skipped:
        return QStringLiteral("skipped");
    }
    // Reached only by a value outside the enumerators, such as a cast integer; without a default
    // label, compilers can warn about a state missing above.
    return {};
}

InstallProgressStep::InstallProgressStep(QString id, QString label, InstallProgressStepStatus status)
    : m_id(std::move(id))
    , m_label(std::move(label))
    , m_status(status)
{
}

InstallProgressStep InstallProgressStep::withStatus(InstallProgressStepStatus status) const
{
    return InstallProgressStep(m_id, m_label, status);
}

} // namespace corvane::workspace
