#include "tunnel_http_replay.h"

#include "tunnel_back_pressure.h"

#include "net/http_client.h"
#include "net/http_client_error.h"

#include <QHash>
#include <QPointer>

namespace corvane::remote {

namespace {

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
    local.body = request.body;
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

QCoro::Task<std::unique_ptr<TunnelHttpResponseText>> TunnelHttpReplay::run(
    net::HttpClient& client, Request request, Limits limits, TunnelBackPressure* pressure)
{
    QString failure;
    // The answer is read only while the tunnel takes more.
    const QPointer<TunnelBackPressure> guardedPressure(pressure);
    const auto followPressure = [guardedPressure](net::HttpClientExchange* exchange) {
        if (guardedPressure)
            new ReplayPressureFollower(exchange, guardedPressure);
    };
    try {
        net::HttpClientRequest local = localRequest(request, limits);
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
