/*
 * Routes each credential operation to either the keyring or the user-only file. Read, write and
 * remove first await chosen(), which probes the session bus while the backend is undecided and,
 * for the keyring, first tries to empty a leftover file into it. A timeout anywhere on that path
 * is noted in a flag shared by the operations, which makes later ones fail at once until
 * setAnswerTimeLimit() clears it.
 */
#include "platform_credential_store.h"

#include "file_credential_store.h"
#include "keychain_credential_store.h"
#include "secure_store_exception.h"
#include "secure_store_timeout.h"

#include "core/qb_logger.h"

namespace corvane::core {

PlatformCredentialStore::PlatformCredentialStore()
    : PlatformCredentialStore(Options {})
{
}

PlatformCredentialStore::PlatformCredentialStore(Options options)
    : m_probe(std::move(options.probe))
    , m_keyringOwner(std::move(options.keyring))
    , m_file(std::make_unique<FileCredentialStore>(
          options.filePath.isEmpty() ? FileCredentialStore::defaultPath() : options.filePath))
{
    if (!m_keyringOwner) {
        auto keychain = std::make_shared<KeychainCredentialStore>(
            options.serviceName.isEmpty() ? KeychainCredentialStore::defaultServiceName : options.serviceName);
        // The typed pointer is taken before ownership moves to the base-class pointer, because the
        // time limit can only be set on the concrete type. It stays null for a keyring passed in
        // through the options, which therefore never receives the limit.
        m_keychain = keychain.get();
        m_keyringOwner = std::move(keychain);
    }
}

PlatformCredentialStore::~PlatformCredentialStore() = default;

void PlatformCredentialStore::setAnswerTimeLimit(std::optional<std::chrono::milliseconds> limit)
{
    m_answerTimeLimit = limit;
    m_unansweredInPhase = false;
    if (m_keychain)
        m_keychain->setAnswerTimeLimit(limit);
}

void PlatformCredentialStore::failWhenUnansweredInPhase() const
{
    // Both conditions are needed: without a limit there are no phases, and each operation asks
    // afresh.
    if (m_answerTimeLimit && m_unansweredInPhase)
        throw SecureStoreTimeout(QStringLiteral("The keyring did not answer earlier in this phase; it is not asked "
                                                "again before the phase ends."));
}

void PlatformCredentialStore::noteNoAnswer()
{
    if (m_answerTimeLimit)
        m_unansweredInPhase = true;
}

QCoro::Task<SecureCredentialStore*> PlatformCredentialStore::chosen()
{
    failWhenUnansweredInPhase();
    if (m_backend == Backend::undecided) {
        const SecretServicePresence presence = co_await m_probe(m_answerTimeLimit);
        // Another operation may have decided while this one asked.
        if (m_backend == Backend::undecided) {
            // Only the first two answers settle the backend. After noAnswer it stays undecided, so
            // the probe runs again once operations may ask again.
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
                noteNoAnswer();
                throw SecureStoreTimeout(presence.detail);
            }
        }
    }
    if (m_backend == Backend::file)
        co_return m_file.get();
    // Runs before every keyring operation, not just the first, so a takeover that failed is
    // retried; once the file is gone it costs one existence check.
    co_await takeOverFileStore();
    co_return m_keyringOwner.get();
}

QCoro::Task<> PlatformCredentialStore::takeOverFileStore()
{
    if (!m_file->exists())
        co_return;
    try {
        co_await m_file->moveInto(*m_keyringOwner);
        QbLogger::info(QStringLiteral("[SecureStore] The keyring took over the credentials of the user-only file %1")
                           .arg(m_file->path()));
    } catch (const SecureStoreTimeout&) {
        // The timeout is caught ahead of its base class because it must end the operation, whereas
        // other store errors are only logged and the keyring is still used.
        noteNoAnswer();
        throw;
    } catch (const SecureStoreException& error) {
        // The file stays whole; the next operation tries again.
        QbLogger::error(
            QStringLiteral("[SecureStore] The keyring could not take over the user-only file: %1").arg(error.detail()));
    }
}

QCoro::Task<std::optional<QString>> PlatformCredentialStore::read(QString key)
{
    // Stays outside the try block: chosen() notes its own timeouts before they leave it.
    SecureCredentialStore* store = co_await chosen();
    try {
        co_return co_await store->read(key);
    } catch (const SecureStoreTimeout&) {
        noteNoAnswer();
        throw;
    }
}

QCoro::Task<> PlatformCredentialStore::write(QString key, QString value)
{
    SecureCredentialStore* store = co_await chosen();
    try {
        co_await store->write(key, value);
    } catch (const SecureStoreTimeout&) {
        noteNoAnswer();
        throw;
    }
}

QCoro::Task<> PlatformCredentialStore::remove(QString key)
{
    SecureCredentialStore* store = co_await chosen();
    try {
        co_await store->remove(key);
    } catch (const SecureStoreTimeout&) {
        noteNoAnswer();
        throw;
    }
    // Nothing stays at rest in a file the keyring has not taken over yet.
    if (store != m_file.get())
        co_await m_file->remove(key);
}

} // namespace corvane::core
