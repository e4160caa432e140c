/*
 * Stores name and email untrimmed; only the configured check ignores surrounding blanks.
 */
#include "git_identity.h"

#include <utility>

namespace corvane::workspace {

GitIdentity::GitIdentity(QString name, QString email)
    : m_name(std::move(name))
    , m_email(std::move(email))
{
}

// "Ann" with an email of two spaces is not configured.
bool GitIdentity::isConfigured() const
{
    return !m_name.trimmed().isEmpty() && !m_email.trimmed().isEmpty();
}

} // namespace corvane::workspace
