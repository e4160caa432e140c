#pragma once

#include "update/app_update_failure_info.h"
#include "update/app_update_session.h"
#include "update/app_version_check_result.h"
#include "update/remote_app_update_asset.h"

#include <QCoroTask>

#include <optional>

namespace corvane::update {

// The start-up sequence's look for a newer version of the app: a result only
// when one exists, none on any error. AppVersionCheckService is the app's.
class UpdateCheck {
public:
    virtual ~UpdateCheck() = default;

    virtual QCoro::Task<std::optional<AppVersionCheckResult>> checkForUpdate() = 0;
};

// The settings' look at the app's version: the comparison of the homepage's
// manifest with the running version, whether or not it is newer; none when
// the manifest is missing or has no version, and on any error.
// AppVersionCheckService is the app's.
class VersionStatusCheck {
public:
    virtual ~VersionStatusCheck() = default;

    virtual QCoro::Task<std::optional<AppVersionCheckResult>> checkVersionStatus() = 0;
};

// Installs an update (the start-up sequence and the version dialog) and
// reports, once, that the update of an earlier run failed. AppUpdateService
// is the app's.
class UpdateInstaller {
public:
    virtual ~UpdateInstaller() = default;

    virtual QCoro::Task<std::optional<AppUpdateFailureInfo>> consumePendingUpdateFailure() = 0;
    virtual AppUpdateSession install(RemoteAppUpdateAsset asset) = 0;
};

} // namespace corvane::update
