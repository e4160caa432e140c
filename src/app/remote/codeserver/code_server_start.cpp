#include "code_server_start.h"

#include "core/app_exception.h"

#include <utility>

namespace corvane::remote {

CodeServerStart::CodeServerStart(QString slug, QString key)
    : m_slug(std::move(slug))
    , m_key(std::move(key))
{
}

void CodeServerStart::failIfStopped() const
{
    if (m_stopped)
        throw core::StateError(stoppedMessage());
}

QString CodeServerStart::stoppedMessage()
{
    return QStringLiteral("Code-Server wurde während des Starts gestoppt.");
}

} // namespace corvane::remote
