/*
 * Parses received links and delivers each open-project link twice: kept as pending until consumed,
 * and passed to the handler when one is set. The start link and later links both go through
 * handleUri().
 */
#include "corvane_deep_link_service.h"

#include "platform/plugins/deep_link_receiver.h"

namespace corvane::session {

CorvaneDeepLinkService::CorvaneDeepLinkService(platform::DeepLinkReceiver* receiver, QObject* parent)
    : QObject(parent)
    , m_receiver(receiver)
{
}

QCoro::Task<> CorvaneDeepLinkService::initialize()
{
    if (!m_receiver)
        co_return;
    if (const std::optional<QString> startLink = m_receiver->initialLink())
        handleUri(*startLink);
    // The kept connection stops a repeated initialize() from subscribing again, which would handle
    // each later link twice.
    if (!m_subscription)
        m_subscription
            = connect(m_receiver, &platform::DeepLinkReceiver::linkReceived, this, &CorvaneDeepLinkService::handleUri);
}

std::optional<CorvaneOpenProjectDeepLink> CorvaneDeepLinkService::consumePendingOpenProject()
{
    return std::exchange(m_pendingOpenProject, std::nullopt);
}

void CorvaneDeepLinkService::handleUri(const QString& uri)
{
    const std::optional<CorvaneOpenProjectDeepLink> link = parseCorvaneOpenProjectDeepLink(uri);
    if (!link)
        return;
    // Stored before the handler runs, so that the handler can consume it; a link still pending is
    // replaced.
    m_pendingOpenProject = link;
    if (m_onOpenProject)
        m_onOpenProject(*link);
}

} // namespace corvane::session

#include "moc_corvane_deep_link_service.cpp"
