/*
 * Runs requests as exchanges over a pool of kept-alive connections and gathers whole answers from
 * them. start() encodes the head, registers the exchange with the pool and then begins it.
 * fetchPiecewise() builds on start() and collects the chunks until the exchange ends; fetch()
 * joins those pieces into one array.
 */
#include "http_client.h"

#include "http_client_pool.h"

namespace corvane::net {

HttpClient::HttpClient(QObject* parent)
    : HttpClient(Options {}, parent)
{
}

HttpClient::HttpClient(Options options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_pool(
          new HttpClientPool(HttpClientPool::Options { options.idleTimeout, options.maxIdleConnectionsPerPeer }, this))
{
}

HttpClient::~HttpClient()
{
    // One at a time: failing one may destroy others, which leave the set.
    while (HttpClientExchange* exchange = m_pool->takeRunning())
        exchange->abort(QStringLiteral("The HTTP client was closed."));
    m_pool->closeIdleConnections();
}

std::unique_ptr<HttpClientExchange> HttpClient::start(HttpClientRequest request)
{
    // Encoded first, because the next statement moves the request away.
    QByteArray encoded = request.encodeHead();
    std::unique_ptr<HttpClientExchange> exchange(
        new HttpClientExchange(m_pool, std::move(request), std::move(encoded), m_options.maxHeadBytes));
    // Joined before it begins, so that a closing client finds it and can abort it.
    m_pool->join(exchange.get());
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
    // The captured locals live in the coroutine's frame, which lasts across the wait below.
    auto collect = [stream, &body, &tooLarge, maxBodyBytes](const QByteArray& chunk) {
        // Checked before the append, so the body stays within the limit: with a limit of 100 and
        // 80 held, a chunk of 20 fits and one of 21 aborts.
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
        // The exchange reports this function's own abort as aborted; the flag tells it from other
        // failures, which pass on unchanged.
        if (tooLarge)
            throw HttpClientError(HttpClientError::Kind::answerTooLarge, error.message());
        throw;
    }
    co_return HttpClientPiecewiseResponse { stream->head(), std::move(body) };
}

int HttpClient::idleConnectionCount() const
{
    return m_pool->idleConnectionCount();
}

void HttpClient::closeIdleConnections()
{
    m_pool->closeIdleConnections();
}

} // namespace corvane::net

#include "moc_http_client.cpp"
