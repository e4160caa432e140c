#pragma once

#include "computer_registration.h"
#include "developer_computer_registration.h"
#include "developer_computer_registration_store.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace corvane::core {
class SecureCredentialStore;
}
namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::session {
class AuthSessionService;
class BackendRequestException;
} // namespace corvane::session

namespace corvane::remote {

// This computer's registration with the selected organization for remote
// development through the gateway: a stable device id, the registration
// (kept across starts, the agent token in the secure store), the backend's
// remote-development flag, and a heartbeat every 30 s while it is on.
class DeveloperComputerService final : public QObject, public ComputerRegistration {
    Q_OBJECT
public:
    static inline const QString deviceIdKey = QStringLiteral("developer_computer_stable_device_id");
    static inline const QString staleRegistrationMessage
        = QStringLiteral("Die lokale Computer-Registrierung ist veraltet. Bitte Remote-Entwicklung erneut einrichten.");

    struct Dependencies {
        session::AuthSessionService* session = nullptr; // required
        platform::PreferenceStore* preferences = nullptr; // required
        std::shared_ptr<core::SecureCredentialStore> credentials; // required
        std::chrono::milliseconds heartbeatInterval { std::chrono::seconds(30) };
        // A heartbeat that gets no data for this long is given up, so that a
        // silent backend does not collect open requests.
        std::chrono::milliseconds heartbeatTimeLimit { std::chrono::seconds(20) };
    };

    explicit DeveloperComputerService(Dependencies dependencies, QObject* parent = nullptr);
    ~DeveloperComputerService() override;
    Q_DISABLE_COPY_MOVE(DeveloperComputerService)

    // The stored device id; a new one is made and stored the first time.
    QCoro::Task<QString> deviceId();
    // Registers this computer (display name: the host name when blank) with
    // the organization (the selected one when blank) and stores the result.
    // Raises core::StateError "Keine Organisation ausgewählt." without an
    // organization; backend and store errors reach the caller.
    QCoro::Task<DeveloperComputerRegistration> ensureRegistered(QString displayName, QString organizationId) override;
    QCoro::Task<std::optional<DeveloperComputerRegistration>> loadRegistration() override;
    // Sets the backend's flag. A backend that no longer knows the computer
    // gets one new registration (when an organization is known) and the
    // update again. Then the periodic heartbeat starts or stops, and one
    // heartbeat goes out at once.
    QCoro::Task<> markRemoteDevEnabled(
        bool enabled, std::optional<QString> organizationId, DeveloperComputerRegistration registration) override;
    // Never raises: a failure is logged.
    QCoro::Task<> reportHeartbeat(DeveloperComputerRegistration registration, bool enabled);
    void startPeriodicHeartbeat(const DeveloperComputerRegistration& registration);
    void stopPeriodicHeartbeat();
    bool isHeartbeatRunning() const { return m_heartbeatTimer != nullptr; }

    // The text to show for a failure of the operations above.
    static QString formatRemoteDevBackendError(const std::exception& error);

Q_SIGNALS:
    // A beat of the periodic heartbeat: its report has started.
    void periodicHeartbeatStarted();

private:
    QString resolveOrganizationId(const std::optional<QString>& organizationId) const;
    static bool isComputerNotFound(const session::BackendRequestException& error);

    Dependencies m_dependencies;
    DeveloperComputerRegistrationStore m_store;
    std::unique_ptr<QTimer> m_heartbeatTimer;
};

} // namespace corvane::remote
