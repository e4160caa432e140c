/*
 * Registers this computer with the backend, switches its remote-development flag and keeps a
 * heartbeat going while the flag is on. A registration flows from the device id and organization
 * through the backend's reply into the store, and from there back to the caller, who passes it in
 * again to switch the flag. The timer is the only state kept for the heartbeat: each beat uses the
 * registration it was started with. Failures of registering and switching reach the caller, while
 * a failed heartbeat ends in the log.
 */
#include "developer_computer_service.h"

#include "stable_device_id.h"

#include "core/app_exception.h"
#include "core/app_version_info.h"
#include "core/async.h"
#include "core/ordered_json_object.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "session/auth_session_service.h"
#include "session/backend_http_client.h"
#include "session/backend_path.h"
#include "session/backend_request_exception.h"

#include "platform/plugins/preference_store.h"

#include <QSysInfo>
#include <QUrl>

namespace corvane::remote {

using core::QbLogger;
using session::BackendRequestException;

namespace {

const QByteArray kPost = QByteArrayLiteral("POST");

} // namespace

// m_store is built from m_dependencies, so that member must stay declared before it. Session and
// preferences are borrowed pointers and must outlive the service's use of them.
DeveloperComputerService::DeveloperComputerService(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
    , m_store(*m_dependencies.preferences, m_dependencies.credentials)
{
    Q_ASSERT(m_dependencies.session);
    Q_ASSERT(m_dependencies.preferences);
    Q_ASSERT(m_dependencies.credentials);
}

DeveloperComputerService::~DeveloperComputerService() = default;

QCoro::Task<QString> DeveloperComputerService::deviceId()
{
    platform::PreferenceStore& preferences = *m_dependencies.preferences;
    if (const QString stored = preferences.value(deviceIdKey).value_or(QString()).trimmed(); !stored.isEmpty())
        co_return stored;
    const QString created = createStableDeviceId();
    // Stored before it is returned, so later registrations send the same id and do not appear as
    // another computer. A stored value of blanks counts as missing and is replaced.
    preferences.setValue(deviceIdKey, created);
    co_return created;
}

QCoro::Task<DeveloperComputerRegistration> DeveloperComputerService::ensureRegistered(
    QString displayName, QString organizationId)
{
    QString organization = organizationId.trimmed();
    if (organization.isEmpty())
        organization = m_dependencies.session->selectedOrganizationId().value_or(QString()).trimmed();
    // Checked before deviceId(), so a call that fails here neither creates an id nor contacts the
    // backend.
    if (organization.isEmpty())
        throw core::StateError(QStringLiteral("Keine Organisation ausgewählt."));
    QString name = displayName.trimmed();
    if (name.isEmpty())
        name = QSysInfo::machineHostName();
    const QString device = co_await deviceId();

    const QJsonObject reply = co_await m_dependencies.session->registerDeveloperComputer(
        device, name, organization, core::AppVersionInfo::versionLabel());
    const DeveloperComputerRegistration registration = parseDeveloperComputerRegistration(reply);
    // The backend has already registered the computer at this point; when storing fails, the
    // caller gets the error and not the registration.
    co_await m_store.persist(registration);
    co_return registration;
}

QCoro::Task<std::optional<DeveloperComputerRegistration>> DeveloperComputerService::loadRegistration()
{
    co_return co_await m_store.load();
}

QCoro::Task<> DeveloperComputerService::markRemoteDevEnabled(
    bool enabled, std::optional<QString> organizationId, DeveloperComputerRegistration registration)
{
    // Resolved before the first wait, so a selection changed during the update does not alter
    // which organization a new registration goes to.
    const QString organization = resolveOrganizationId(organizationId);
    DeveloperComputerRegistration inUse = std::move(registration);
    // A catch block may not contain co_await, so the handler only sets this flag and the new
    // registration follows after it.
    bool stale = false;
    try {
        co_await m_dependencies.session->updateDeveloperComputer(inUse.id, enabled);
    } catch (const BackendRequestException& error) {
        // Without an organization no new registration is possible, so the backend's own error goes
        // to the caller.
        if (!isComputerNotFound(error) || organization.isEmpty())
            throw;
        stale = true;
    }
    if (stale) {
        // The backend no longer knows this computer: register it anew, once.
        inUse = co_await ensureRegistered(QSysInfo::machineHostName(), organization);
        // Outside the try block on purpose of the single retry: a second "not found" reaches the
        // caller and does not loop. The update uses the new id, since the old one was refused.
        co_await m_dependencies.session->updateDeveloperComputer(inUse.id, enabled);
    }
    if (enabled)
        startPeriodicHeartbeat(inUse);
    else
        stopPeriodicHeartbeat();
    // Sent in both cases. After switching off, the timer is gone and this one beat still tells the
    // backend that the flag is false.
    co_await reportHeartbeat(inUse, enabled);
}

QCoro::Task<> DeveloperComputerService::reportHeartbeat(DeveloperComputerRegistration registration, bool enabled)
{
    // Everything the request needs is taken before the first wait: the
    // service need not outlive a heartbeat under way.
    std::exception_ptr failure;
    try {
        const QUrl url(m_dependencies.session->backendUrl() + QStringLiteral("/computer-agent/")
            + session::backendPathSegment(registration.id) + QStringLiteral("/heartbeat"));
        core::OrderedJsonObject body;
        body.insert(QStringLiteral("agentToken"), registration.agentToken);
        body.insert(QStringLiteral("version"), core::AppVersionInfo::versionLabel());
        body.insert(QStringLiteral("remoteDevEnabled"), enabled);
        body.insert(QStringLiteral("operatingSystem"), QStringLiteral("macos"));
        const session::BackendHttpClient::Headers headers { { "Content-Type", "application/json" } };
        // The answer is not read, whatever its status.
        session::BackendHttpClient client(m_dependencies.heartbeatTimeLimit);
        co_await client.send(kPost, url, headers, body.toJson());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        QbLogger::error(QStringLiteral("[DeveloperComputer] heartbeat failed"), failure, core::currentStackTrace());
}

void DeveloperComputerService::startPeriodicHeartbeat(const DeveloperComputerRegistration& registration)
{
    // Dropping the old timer first keeps one timer at most, so a repeated start replaces the
    // registration and does not double the beats.
    stopPeriodicHeartbeat();
    m_heartbeatTimer = std::make_unique<QTimer>();
    m_heartbeatTimer->setInterval(m_dependencies.heartbeatInterval);
    // The registration is captured by value, so a new id or token takes effect only through
    // another start. The first timeout comes after a full interval, 30 s by default, which is why
    // markRemoteDevEnabled() sends a beat of its own.
    connect(m_heartbeatTimer.get(), &QTimer::timeout, this, [this, registration] {
        core::spawnDetached(reportHeartbeat(registration, true));
        Q_EMIT periodicHeartbeatStarted();
    });
    m_heartbeatTimer->start();
}

void DeveloperComputerService::stopPeriodicHeartbeat()
{
    // Stops future beats only; a report already detached runs on. The null pointer is also what
    // isHeartbeatRunning() reads as off.
    m_heartbeatTimer.reset();
}

QString DeveloperComputerService::formatRemoteDevBackendError(const std::exception& error)
{
    // Tested first so that a computer the backend no longer knows gets the advice to set up again
    // in place of the backend's text.
    if (const auto* backend = dynamic_cast<const BackendRequestException*>(&error))
        return isComputerNotFound(*backend) ? staleRegistrationMessage : backend->message();
    if (const auto* app = dynamic_cast<const core::AppException*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

QString DeveloperComputerService::resolveOrganizationId(const std::optional<QString>& organizationId) const
{
    if (const QString given = organizationId.value_or(QString()).trimmed(); !given.isEmpty())
        return given;
    return m_dependencies.session->selectedOrganizationId().value_or(QString()).trimmed();
}

bool DeveloperComputerService::isComputerNotFound(const BackendRequestException& error)
{
    // Either sign is enough. The text is matched literally, so with a status other than 404 a
    // reworded message would no longer lead to a new registration.
    return error.statusCode() == 404 || error.message().contains(QStringLiteral("Computer nicht gefunden"));
}

} // namespace corvane::remote

#include "moc_developer_computer_service.cpp"
