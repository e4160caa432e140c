#include "keychain_credential_store.h"

#include "core/delete_later.h"
#include "core/signal_wait.h"

#include "secure_store_exception.h"
#include "secure_store_timeout.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace corvane::core {

namespace {

// A finished job is deleted from the event loop: it may still be delivering
// its signal when its owner lets go of it.
template <typename JobType> using JobPointer = core::DeleteLaterPointer<JobType>;

template <typename JobType> JobPointer<JobType> makeJob(const QString& service, const QString& key, QObject* owner)
{
    JobPointer<JobType> job(new JobType(service, owner));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Runs the job; false when it gave no answer within the limit. Such a job is
// left to run and deletes itself once it ends.
template <typename JobType>
QCoro::Task<bool> run(JobPointer<JobType>& job, std::optional<std::chrono::milliseconds> limit)
{
    // A job can finish inside start() (a backend that fails at once), before
    // anyone awaits its signal; the flag catches that.
    const auto finished = std::make_shared<bool>(false);
    QObject::connect(job.get(), &QKeychain::Job::finished, job.get(), [finished] { *finished = true; });
    job->start();
    if (*finished)
        co_return true;
    co_await waitForSignal(job.get(), &QKeychain::Job::finished, limit);
    if (*finished)
        co_return true;
    job->setAutoDelete(true);
    job.release();
    co_return false;
}

SecureStoreTimeout noAnswer(std::optional<std::chrono::milliseconds> limit)
{
    return SecureStoreTimeout(QStringLiteral("The keyring gave no answer within %1 ms.")
                                  .arg(limit.value_or(std::chrono::milliseconds(0)).count()));
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString serviceName)
    : m_serviceName(std::move(serviceName))
{
}

KeychainCredentialStore::~KeychainCredentialStore() = default;

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_serviceName, key, &m_jobs);
    const std::optional<std::chrono::milliseconds> limit = m_answerTimeLimit;
    const bool answered = co_await run(job, limit);
    if (!answered)
        throw noAnswer(limit);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecureStoreException(
            QStringLiteral("Der sichere Schlüsselbund konnte nicht gelesen werden."), job->errorString());
    co_return job->textData();
}

QCoro::Task<> KeychainCredentialStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_serviceName, key, &m_jobs);
    job->setTextData(value);
    const std::optional<std::chrono::milliseconds> limit = m_answerTimeLimit;
    const bool answered = co_await run(job, limit);
    if (!answered)
        throw noAnswer(limit);
    if (job->error() != QKeychain::NoError)
        throw SecureStoreException(
            QStringLiteral("Der sichere Schlüsselbund konnte nicht beschrieben werden."), job->errorString());
}

QCoro::Task<> KeychainCredentialStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_serviceName, key, &m_jobs);
    const std::optional<std::chrono::milliseconds> limit = m_answerTimeLimit;
    const bool answered = co_await run(job, limit);
    if (!answered)
        throw noAnswer(limit);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecureStoreException(
            QStringLiteral("Ein Eintrag des sicheren Schlüsselbunds konnte nicht entfernt werden."),
            job->errorString());
}

} // namespace corvane::core
