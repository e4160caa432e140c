#include "platform_credential_store.h"

#include "file_credential_store.h"
#include "keychain_credential_store.h"
#include "secure_store_exception.h"

#include "core/qb_logger.h"

namespace corvane::core {

PlatformCredentialStore::PlatformCredentialStore()
    : PlatformCredentialStore(Options {})
{
}

PlatformCredentialStore::PlatformCredentialStore(Options options)
    : m_probe(std::move(options.probe))
    , m_keyring(std::make_unique<KeychainCredentialStore>(
          options.serviceName.isEmpty() ? KeychainCredentialStore::defaultServiceName : options.serviceName))
    , m_file(std::make_unique<FileCredentialStore>(
          options.filePath.isEmpty() ? FileCredentialStore::defaultPath() : options.filePath))
{
}

PlatformCredentialStore::~PlatformCredentialStore() = default;

void PlatformCredentialStore::setAnswerTimeLimit(std::optional<std::chrono::milliseconds> limit)
{
    m_answerTimeLimit = limit;
    m_keyring->setAnswerTimeLimit(limit);
}

QCoro::Task<SecureCredentialStore*> PlatformCredentialStore::chosen()
{
    if (m_backend == Backend::undecided) {
        const SecretServicePresence presence = co_await m_probe(m_answerTimeLimit);
        // Another operation may have decided while this one asked.
        if (m_backend == Backend::undecided) {
            switch (presence.state) {
            case SecretServicePresence::State::present:
                m_backend = Backend::keyring;
                break;
            case SecretServicePresence::State::absent:
                m_backend = Backend::file;
                QbLogger::info(QStringLiteral("[SecureStore] No Secret Service answers (%1); credentials are kept "
                                              "in the user-only file %2")
                                   .arg(presence.detail, m_file->path()));
                break;
            case SecretServicePresence::State::noAnswer:
                throw SecureStoreException(
                    QStringLiteral("Der sichere Schlüsselbund antwortet nicht."), presence.detail);
            }
        }
    }
    if (m_backend == Backend::file)
        co_return m_file.get();
    co_return m_keyring.get();
}

QCoro::Task<std::optional<QString>> PlatformCredentialStore::read(QString key)
{
    SecureCredentialStore* store = co_await chosen();
    co_return co_await store->read(key);
}

QCoro::Task<> PlatformCredentialStore::write(QString key, QString value)
{
    SecureCredentialStore* store = co_await chosen();
    co_await store->write(key, value);
}

QCoro::Task<> PlatformCredentialStore::remove(QString key)
{
    SecureCredentialStore* store = co_await chosen();
    co_await store->remove(key);
}

} // namespace corvane::core
