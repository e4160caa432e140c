#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane::workspace {

// The token state shown by the Git server token dialog.
class GitlabCliConnectionStatus final {
public:
    struct Fields {
        bool hasToken = false;
        bool valid = false;
        bool usable = false; // true only with a valid token
        QString message; // German
        std::optional<QDateTime> expiresAt;
    };

    GitlabCliConnectionStatus() = default;
    explicit GitlabCliConnectionStatus(Fields fields);

    const Fields& fields() const { return m_fields; }
    bool hasToken() const { return m_fields.hasToken; }
    bool valid() const { return m_fields.valid; }
    bool usable() const { return m_fields.usable; }
    const QString& message() const { return m_fields.message; }
    const std::optional<QDateTime>& expiresAt() const { return m_fields.expiresAt; }

private:
    Fields m_fields;
};

} // namespace corvane::workspace
