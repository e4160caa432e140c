#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane::workspace {

// The result of checking a Git token against the Git server.
class GitConnectionStatus final {
public:
    struct Fields {
        QString webOrigin; // the Git server's web origin
        bool hasToken = false; // a token was given
        bool valid = false; // the server accepted it
        QString message; // German status text shown to the user
        std::optional<QDateTime> expiresAt;
    };

    GitConnectionStatus() = default;
    explicit GitConnectionStatus(Fields fields);

    const Fields& fields() const { return m_fields; }
    const QString& webOrigin() const { return m_fields.webOrigin; }
    bool hasToken() const { return m_fields.hasToken; }
    bool valid() const { return m_fields.valid; }
    const QString& message() const { return m_fields.message; }
    const std::optional<QDateTime>& expiresAt() const { return m_fields.expiresAt; }

private:
    Fields m_fields;
};

} // namespace corvane::workspace
