#pragma once

#include "secure_credential_store.h"

#include <QMap>

namespace corvane::core {

// A secure credential store that lives in memory only, for tests.
class MemoryCredentialStore final : public SecureCredentialStore {
public:
    MemoryCredentialStore() = default;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Direct access, for setting up and checking a test.
    std::optional<QString> value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    QStringList keys() const { return m_values.keys(); }

    // While set, every operation fails as an unavailable store would.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }

private:
    void failWhenUnavailable() const;

    QMap<QString, QString> m_values;
    bool m_unavailable = false;
};

} // namespace corvane::core
