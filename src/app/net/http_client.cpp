#include "http_client.h"

#include "http_client_connection.h"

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
    const QList<QPointer<HttpClientExchange>> running = std::exchange(m_running, {});
    for (const QPointer<HttpClientExchange>& exchange : running) {
        if (exchange)
            exchange->abort(QStringLiteral("The HTTP client was closed."));
    }
    closeIdleConnections();
}

QString HttpClient::poolKey(const QString& host, quint16 port)
{
    return host.toLower() + QLatin1Char('|') + QString::number(port);
}

std::unique_ptr<HttpClientExchange> HttpClient::start(HttpClientRequest request)
{
    QByteArray encoded = request.encode();
    std::unique_ptr<HttpClientExchange> exchange(
        new HttpClientExchange(this, std::move(request), std::move(encoded), m_options.maxHeadBytes));
    m_running.removeIf([](const QPointer<HttpClientExchange>& known) { return !known || known->hasEnded(); });
    m_running.append(exchange.get());
    exchange->begin();
    return exchange;
}

QCoro::Task<HttpClientResponse> HttpClient::fetch(HttpClientRequest request, qsizetype maxBodyBytes)
{
    // Nothing of the client is used after the first wait: it may be gone.
    const std::unique_ptr<HttpClientExchange> exchange = start(std::move(request));
    HttpClientExchange* stream = exchange.get();
    QByteArray body;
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
    co_return HttpClientResponse { stream->head(), std::move(body) };
}

int HttpClient::idleConnectionCount() const
{
    int count = 0;
    for (const QList<HttpClientConnection*>& connections : m_idle)
        count += int(connections.size());
    return count;
}

void HttpClient::closeIdleConnections()
{
    const QHash<QString, QList<HttpClientConnection*>> idle = std::exchange(m_idle, {});
    for (const QList<HttpClientConnection*>& connections : idle) {
        for (HttpClientConnection* connection : connections)
            connection->discard();
    }
}

HttpClientConnection* HttpClient::takeIdleConnection(const QString& key)
{
    auto found = m_idle.find(key);
    if (found == m_idle.end())
        return nullptr;
    HttpClientConnection* taken = nullptr;
    while (!found->isEmpty() && !taken) {
        HttpClientConnection* connection = found->takeLast();
        // Its expired() stays connected: it comes only while it is idle.
        connection->stopIdle();
        if (connection->isReusable())
            taken = connection;
        else
            connection->discard();
    }
    if (found->isEmpty())
        m_idle.erase(found);
    return taken;
}

void HttpClient::returnConnection(HttpClientConnection* connection)
{
    if (!connection->isReusable() || m_idle.value(connection->key()).size() >= m_options.maxIdleConnectionsPerPeer) {
        connection->discard();
        return;
    }
    connection->setParent(this);
    m_idle[connection->key()].append(connection);
    connect(connection, &HttpClientConnection::expired, this, &HttpClient::dropIdle, Qt::UniqueConnection);
    connection->startIdle(m_options.idleTimeout);
}

void HttpClient::dropIdle(HttpClientConnection* connection)
{
    auto found = m_idle.find(connection->key());
    if (found != m_idle.end()) {
        found->removeOne(connection);
        if (found->isEmpty())
            m_idle.erase(found);
    }
    connection->disconnect(this);
    connection->discard();
}

} // namespace corvane::net
