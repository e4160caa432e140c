#pragma once

#include "developer_computer_registration.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::remote {

// This computer's registration for remote development through the cloud,
// and the backend's flag, as the remote-development section sets them.
// DeveloperComputerService is the app's.
class ComputerRegistration {
public:
    virtual ~ComputerRegistration() = default;

    virtual QCoro::Task<std::optional<DeveloperComputerRegistration>> loadRegistration() = 0;
    virtual QCoro::Task<DeveloperComputerRegistration> ensureRegistered(QString displayName, QString organizationId)
        = 0;
    virtual QCoro::Task<> markRemoteDevEnabled(
        bool enabled, std::optional<QString> organizationId, DeveloperComputerRegistration registration)
        = 0;
};

} // namespace corvane::remote
