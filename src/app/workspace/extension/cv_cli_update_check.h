#pragma once

#include "cv_cli_version_check_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::workspace {

// What the tool inspection asks of the cv CLI's version check
// (CvCliVersionCheckService): a result only when the manifest offers a newer
// label than the installed one; none also for an empty label and on every
// failure. Never raises.
class CvCliUpdateCheck {
public:
    virtual ~CvCliUpdateCheck() = default;
    virtual QCoro::Task<std::optional<CvCliVersionCheckResult>> checkForUpdate(std::optional<QString> installedLabel)
        = 0;
};

} // namespace corvane::workspace
