/*
 * Hands out connections to a host and port and takes them back for reuse, and holds the set of
 * exchanges under way. A connection stands in a peer's idle list only between returnConnection()
 * and the next takeIdleConnection(); while a request uses it, no list here names it. An idle one
 * that expires leaves through dropIdle().
 */
#include "http_client_pool.h"

#include "http_client_connection.h"

#include <algorithm>
#include <utility>

namespace corvane::net {

HttpClientPool::HttpClientPool(Options options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
}

HttpClientPool::~HttpClientPool()
{
    closeIdleConnections();
}

HttpClientExchange* HttpClientPool::takeRunning()
{
    // The exchange is removed before it is returned, so a caller can loop until null; a later
    // leave() for it finds nothing to remove.
    if (m_running.isEmpty())
        return nullptr;
    HttpClientExchange* exchange = *m_running.cbegin();
    m_running.remove(exchange);
    return exchange;
}

int HttpClientPool::idleConnectionCount() const
{
    int count = 0;
    for (const Peer& peer : m_peers)
        count += int(peer.idle.size());
    return count;
}

void HttpClientPool::closeIdleConnections()
{
    // The list is emptied first, so whatever discard() sets off cannot change the list being
    // walked.
    const std::vector<Peer> peers = std::exchange(m_peers, {});
    for (const Peer& peer : peers) {
        for (HttpClientConnection* connection : peer.idle)
            connection->discard();
    }
}

// The pointer goes into m_peers and holds only until that vector grows or is emptied.
HttpClientPool::Peer* HttpClientPool::findPeer(const QString& host, quint16 port)
{
    const auto found = std::find_if(m_peers.begin(), m_peers.end(), [&host, port](const Peer& peer) {
        return peer.port == port && peer.host.compare(host, Qt::CaseInsensitive) == 0;
    });
    return found == m_peers.end() ? nullptr : &*found;
}

HttpClientConnection* HttpClientPool::newConnection(const QString& host, quint16 port)
{
    auto* connection = new HttpClientConnection(host, port, this);
    connect(connection, &HttpClientConnection::expired, this, &HttpClientPool::dropIdle);
    return connection;
}

HttpClientConnection* HttpClientPool::takeIdleConnection(const QString& host, quint16 port)
{
    Peer* peer = findPeer(host, port);
    if (!peer)
        return nullptr;
    HttpClientConnection* taken = nullptr;
    while (!peer->idle.isEmpty() && !taken) {
        // The last one returned has waited the shortest time. Those that can no longer carry a
        // request are discarded on the way.
        HttpClientConnection* connection = peer->idle.takeLast();
        // Its expired() stays connected: it comes only while it is idle.
        connection->stopIdle();
        if (connection->isReusable())
            taken = connection;
        else
            connection->discard();
    }
    return taken;
}

void HttpClientPool::returnConnection(HttpClientConnection* connection)
{
    if (!connection->isReusable()) {
        connection->discard();
        return;
    }
    Peer* peer = findPeer(connection->host(), connection->port());
    if (!peer)
        peer = &m_peers.emplace_back(Peer { connection->host(), connection->port(), {} });
    // With a limit of 32, the 33rd idle connection is cut.
    if (peer->idle.size() >= m_options.maxIdleConnectionsPerPeer) {
        connection->discard();
        return;
    }
    peer->idle.append(connection);
    connection->startIdle(m_options.idleTimeout);
}

void HttpClientPool::dropIdle(HttpClientConnection* connection)
{
    // There may be no such peer any more, as closeIdleConnections() empties the whole list.
    if (Peer* peer = findPeer(connection->host(), connection->port()))
        peer->idle.removeOne(connection);
    connection->disconnect(this);
    connection->discard();
}

} // namespace corvane::net

#include "moc_http_client_pool.cpp"
