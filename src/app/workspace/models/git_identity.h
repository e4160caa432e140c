#pragma once

#include <QString>

namespace corvane::workspace {

// The Git user identity (user.name and user.email). The default is the empty
// identity.
class GitIdentity final {
public:
    GitIdentity() = default;
    GitIdentity(QString name, QString email);

    const QString& name() const { return m_name; }
    const QString& email() const { return m_email; }

    // Both values are non-blank after trimming.
    bool isConfigured() const;

private:
    QString m_name;
    QString m_email;
};

} // namespace corvane::workspace
