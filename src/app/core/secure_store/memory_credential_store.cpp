/*
 * Serves credentials from a map inside the process, so nothing outlasts the object. The
 * asynchronous operations first check the unavailable flag and then use the map without ever
 * suspending. The direct accessors skip that check, so a test can prepare or inspect items even
 * while the store is failing.
 */
#include "memory_credential_store.h"

#include "secure_store_exception.h"

namespace corvane::core {

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString key)
{
    failWhenUnavailable();
    co_return value(key);
}

QCoro::Task<> MemoryCredentialStore::write(QString key, QString value)
{
    failWhenUnavailable();
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemoryCredentialStore::remove(QString key)
{
    failWhenUnavailable();
    m_values.remove(key);
    co_return;
}

std::optional<QString> MemoryCredentialStore::value(const QString& key) const
{
    // Looking up by iterator keeps an absent key (none) apart from a key stored with an empty
    // string.
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryCredentialStore::setValue(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

void MemoryCredentialStore::failWhenUnavailable() const
{
    if (m_unavailable)
        throw SecureStoreException(QStringLiteral("Der sichere Schlüsselbund ist nicht verfügbar."),
            QStringLiteral("memory store set unavailable"));
}

} // namespace corvane::core
