#include "tunnel_http_replay.h"

#include "tunnel_back_pressure.h"

#include "net/http_body_stream.h"
#include "net/http_client.h"
#include "net/http_client_error.h"

#include <QHash>
#include <QPointer>
#include <QScopeGuard>

namespace corvane::remote {

namespace {

// A request body held whole, handed to the request's body stream as the
// connection takes it, and let go of once it has gone in whole (or the
// stream was cancelled: the exchange ended first, or the replay did). gone
// runs then, once.
class BodyFeeder final : public QObject {
public:
    // A body of at most this size goes with the request's head instead.
    static constexpr qsizetype smallBodyBytes = 64 * 1024;

    BodyFeeder(QByteArray body, std::function<void()> gone)
        : m_body(std::move(body))
        , m_length(m_body.size())
        , m_gone(std::move(gone))
        , m_stream(net::HttpBodyStream::create())
    {
        // From the event loop: drained() comes from inside the reader's
        // read(), whose piece must go out before the next ones.
        connect(m_stream.get(), &net::HttpBodyStream::drained, this, &BodyFeeder::feed, Qt::QueuedConnection);
        connect(m_stream.get(), &net::HttpBodyStream::cancelled, this, &BodyFeeder::release);
        feed();
    }
    ~BodyFeeder() override
    {
        if (!m_stream->hasEnded())
            m_stream->fail();
        release();
    }
    Q_DISABLE_COPY_MOVE(BodyFeeder)

    const std::shared_ptr<net::HttpBodyStream>& stream() const { return m_stream; }
    qint64 length() const { return m_length; }

private:
    static constexpr qsizetype kPieceBytes = 64 * 1024;

    void feed()
    {
        while (m_at < m_body.size() && !m_stream->isFull() && !m_stream->isCancelled()) {
            const qsizetype piece = std::min(kPieceBytes, m_body.size() - m_at);
            m_stream->write(m_body.sliced(m_at, piece));
            m_at += piece;
        }
        if (m_stream->isCancelled()) {
            release();
        } else if (m_at >= m_body.size() && !m_stream->hasEnded()) {
            release();
            m_stream->finish();
        }
    }
    void release()
    {
        if (!m_gone)
            return;
        m_body = QByteArray();
        m_stream->disconnect(this);
        std::exchange(m_gone, {})();
    }

    QByteArray m_body;
    qint64 m_length;
    qsizetype m_at = 0;
    std::function<void()> m_gone;
    std::shared_ptr<net::HttpBodyStream> m_stream;
};

net::HttpClientRequest localRequest(const TunnelHttpReplay::Request& request, const TunnelHttpReplay::Limits& limits)
{
    const std::optional<QByteArray> target = TunnelMessages::localTarget(request.path);
    if (!target)
        throw net::HttpClientError(
            net::HttpClientError::Kind::invalidRequest, QStringLiteral("The path must begin with \"/\"."));
    net::HttpClientRequest local;
    local.method = request.method;
    local.host = QStringLiteral("127.0.0.1");
    local.port = limits.localPort;
    local.target = *target;
    local.headers.append({ QByteArrayLiteral("accept-encoding"), QByteArrayLiteral("identity") });
    for (const auto& [name, value] : request.headers) {
        // One value each; a later header of the same name replaces an
        // earlier one.
        const QByteArray encodedName = name.toUtf8();
        local.headers.removeIf([&encodedName](const QPair<QByteArray, QByteArray>& known) {
            return known.first.compare(encodedName, Qt::CaseInsensitive) == 0;
        });
        local.headers.append({ encodedName, value.toUtf8() });
    }
    local.headTimeout = limits.headTimeout;
    local.bodyIdleTimeout = limits.bodyIdleTimeout;
    return local;
}

core::OrderedJsonObject forwardedHeaders(const net::HttpClientResponseHead& head)
{
    // Several values of one name are joined by ", ", in the order of the
    // first of them.
    QList<QByteArray> names;
    QHash<QByteArray, QList<QByteArray>> values;
    for (const auto& [name, value] : head.headers) {
        if (!TunnelMessages::shouldForwardResponseHeader(name))
            continue;
        const QByteArray lower = name.toLower();
        if (!values.contains(lower))
            names.append(lower);
        values[lower].append(value);
    }
    core::OrderedJsonObject headers;
    for (const QByteArray& name : names)
        headers.insert(QString::fromLatin1(name), QString::fromUtf8(values.value(name).join(", ")));
    return headers;
}

// Follows the tunnel's back-pressure for one replayed answer. Its head is
// read in any case (a head held back would only run into its time limit);
// from there the body is read only while the pressure lets this answer be
// read, and what it has read counts until it goes (with its exchange, once
// the answer is read whole or has failed).
class ReplayPressureFollower final : public QObject {
public:
    ReplayPressureFollower(net::HttpClientExchange* exchange, TunnelBackPressure* pressure)
        : QObject(exchange)
        , m_exchange(exchange)
        , m_pressure(pressure)
    {
        connect(exchange, &net::HttpClientExchange::headReceived, this, [this] {
            if (!m_pressure)
                return;
            m_reading = true;
            m_pressure->beginAnswer(this);
            follow();
        });
        connect(exchange, &net::HttpClientExchange::bodyReceived, this, [this](const QByteArray& chunk) {
            if (!m_pressure || !m_reading)
                return;
            m_gathered += chunk.size();
            m_pressure->gathered(chunk.size());
        });
        connect(pressure, &TunnelBackPressure::readersChanged, this, &ReplayPressureFollower::follow);
    }
    ~ReplayPressureFollower() override
    {
        if (!m_pressure)
            return;
        // The exchange is gone already: no more following.
        m_pressure->disconnect(this);
        if (m_reading)
            m_pressure->endAnswer(this, m_gathered);
    }
    Q_DISABLE_COPY_MOVE(ReplayPressureFollower)

private:
    void follow()
    {
        if (!m_pressure || !m_reading)
            return;
        if (m_pressure->mayRead(this))
            m_exchange->resume();
        else
            m_exchange->pause();
    }

    net::HttpClientExchange* m_exchange;
    QPointer<TunnelBackPressure> m_pressure;
    bool m_reading = false;
    qint64 m_gathered = 0;
};

std::unique_ptr<TunnelHttpResponseText> failureResponse(const QString& id, const QString& error)
{
    core::OrderedJsonObject headers;
    headers.insert(QStringLiteral("content-type"), QStringLiteral("text/plain"));
    net::ByteQueue body;
    body.append(error.toUtf8());
    return std::make_unique<TunnelHttpResponseText>(id, 502, headers, std::move(body));
}

} // namespace

QCoro::Task<std::unique_ptr<TunnelHttpResponseText>> TunnelHttpReplay::run(net::HttpClient& client, Request request,
    Limits limits, TunnelBackPressure* pressure, std::function<void()> bodyGone)
{
    // A body larger than a piece goes as the connection takes it, and goes
    // away as it has gone out; a small one goes with the head.
    std::unique_ptr<BodyFeeder> feeder;
    QByteArray smallBody;
    if (request.body.size() > BodyFeeder::smallBodyBytes)
        feeder = std::make_unique<BodyFeeder>(std::exchange(request.body, {}), std::exchange(bodyGone, {}));
    else
        smallBody = std::exchange(request.body, {});
    const auto smallBodyGone = qScopeGuard([&bodyGone] {
        if (bodyGone)
            bodyGone();
    });
    QString failure;
    // The answer is read only while the tunnel takes more.
    const QPointer<TunnelBackPressure> guardedPressure(pressure);
    const auto followPressure = [guardedPressure](net::HttpClientExchange* exchange) {
        if (guardedPressure)
            new ReplayPressureFollower(exchange, guardedPressure);
    };
    try {
        net::HttpClientRequest local = localRequest(request, limits);
        if (feeder) {
            local.bodyStream = feeder->stream();
            local.bodyLength = feeder->length();
        } else {
            local.body = smallBody;
        }
        net::HttpClientPiecewiseResponse answer
            = co_await client.fetchPiecewise(std::move(local), limits.maxBodyBytes, followPressure);
        co_return std::make_unique<TunnelHttpResponseText>(
            request.id, answer.head.status, forwardedHeaders(answer.head), std::move(answer.body));
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    co_return failureResponse(request.id, failure);
}

} // namespace corvane::remote
