/*
 * Holds the stop mark of one start and the action that ends its current step; stop() and
 * setStopAction() may come in either order, and the action runs in both cases.
 */
#include "code_server_start.h"

#include "core/app_exception.h"

#include <utility>

namespace corvane::remote {

CodeServerStart::CodeServerStart(QString slug, QString key)
    : m_slug(std::move(slug))
    , m_key(std::move(key))
{
}

void CodeServerStart::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    // Taken out of the member before it runs, so that it cannot run twice.
    if (const std::function<void()> action = std::exchange(m_stopAction, nullptr))
        action();
}

void CodeServerStart::setStopAction(std::function<void()> action)
{
    m_stopAction = std::move(action);
    if (m_stopped && m_stopAction)
        std::exchange(m_stopAction, nullptr)();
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
