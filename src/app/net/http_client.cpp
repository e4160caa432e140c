#include "http_client.h"

#include "http_client_connection.h"

#include <algorithm>
#include <utility>

namespace corvane::net {

HttpClient::HttpClient(QObject* parent)
    : HttpClient(Options {}, parent)
{
}

HttpClient::HttpClient(Options options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
}

HttpClient::~HttpClient()
{
    // One at a time: failing one may destroy others, which leave the set.
    while (!m_running.isEmpty()) {
        HttpClientExchange* exchange = *m_running.cbegin();
        m_running.remove(exchange);
        exchange->abort(QStringLiteral("The HTTP client was closed."));
    }
    closeIdleConnections();
}

std::unique_ptr<HttpClientExchange> HttpClient::start(HttpClientRequest request)
{
    QByteArray encoded = request.encodeHead();
    std::unique_ptr<HttpClientExchange> exchange(
        new HttpClientExchange(this, std::move(request), std::move(encoded), m_options.maxHeadBytes));
    m_running.insert(exchange.get());
    exchange->begin();
    return exchange;
}

QCoro::Task<HttpClientResponse> HttpClient::fetch(
    HttpClientRequest request, qsizetype maxBodyBytes, std::function<void(HttpClientExchange*)> started)
{
    HttpClientPiecewiseResponse answer = co_await fetchPiecewise(std::move(request), maxBodyBytes, std::move(started));
    co_return HttpClientResponse { std::move(answer.head), answer.body.takeAll() };
}

QCoro::Task<HttpClientPiecewiseResponse> HttpClient::fetchPiecewise(
    HttpClientRequest request, qsizetype maxBodyBytes, std::function<void(HttpClientExchange*)> started)
{
    // Nothing of the client is used after the first wait: it may be gone.
    const std::unique_ptr<HttpClientExchange> exchange = start(std::move(request));
    HttpClientExchange* stream = exchange.get();
    if (started)
        started(stream);
    ByteQueue body;
    bool tooLarge = false;
    auto collect = [stream, &body, &tooLarge, maxBodyBytes](const QByteArray& chunk) {
        if (body.size() + chunk.size() > maxBodyBytes) {
            tooLarge = true;
            stream->abort(QStringLiteral("The answer is larger than %1 bytes.").arg(maxBodyBytes));
            return;
        }
        body.append(chunk);
    };
    QObject::connect(stream, &HttpClientExchange::bodyReceived, stream, collect);
    try {
        co_await stream->waitForEnd();
    } catch (const HttpClientError& error) {
        if (tooLarge)
            throw HttpClientError(HttpClientError::Kind::answerTooLarge, error.message());
        throw;
    }
    co_return HttpClientPiecewiseResponse { stream->head(), std::move(body) };
}

int HttpClient::idleConnectionCount() const
{
    int count = 0;
    for (const Peer& peer : m_peers)
        count += int(peer.idle.size());
    return count;
}

void HttpClient::closeIdleConnections()
{
    const std::vector<Peer> peers = std::exchange(m_peers, {});
    for (const Peer& peer : peers) {
        for (HttpClientConnection* connection : peer.idle)
            connection->discard();
    }
}

HttpClient::Peer* HttpClient::findPeer(const QString& host, quint16 port)
{
    const auto found = std::find_if(m_peers.begin(), m_peers.end(), [&host, port](const Peer& peer) {
        return peer.port == port && peer.host.compare(host, Qt::CaseInsensitive) == 0;
    });
    return found == m_peers.end() ? nullptr : &*found;
}

HttpClientConnection* HttpClient::newConnection(const QString& host, quint16 port)
{
    auto* connection = new HttpClientConnection(host, port, this);
    connect(connection, &HttpClientConnection::expired, this, &HttpClient::dropIdle);
    return connection;
}

HttpClientConnection* HttpClient::takeIdleConnection(const QString& host, quint16 port)
{
    Peer* peer = findPeer(host, port);
    if (!peer)
        return nullptr;
    HttpClientConnection* taken = nullptr;
    while (!peer->idle.isEmpty() && !taken) {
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

void HttpClient::returnConnection(HttpClientConnection* connection)
{
    if (!connection->isReusable()) {
        connection->discard();
        return;
    }
    Peer* peer = findPeer(connection->host(), connection->port());
    if (!peer)
        peer = &m_peers.emplace_back(Peer { connection->host(), connection->port(), {} });
    if (peer->idle.size() >= m_options.maxIdleConnectionsPerPeer) {
        connection->discard();
        return;
    }
    peer->idle.append(connection);
    connection->startIdle(m_options.idleTimeout);
}

void HttpClient::dropIdle(HttpClientConnection* connection)
{
    if (Peer* peer = findPeer(connection->host(), connection->port()))
        peer->idle.removeOne(connection);
    connection->disconnect(this);
    connection->discard();
}

} // namespace corvane::net

#include "moc_http_client.cpp"
