/*
 * Answers test requests through a real HTTP server whose handler calls dispatch(). A dispatched
 * request is appended to m_requests, matched against m_routes, announced by requestReceived and
 * then run as a coroutine that owns its route and request. route(), routePrefix() and reply() all
 * end in addRoute(), which keeps one entry per method, path and kind. The table is searched anew
 * for each dispatched request, so routes may change while the server listens.
 */
#include "fake_http_peer.h"

#include <QtGlobal>

namespace corvane::testing {

namespace {

// Only the first argument can be a wildcard: findRoute() passes the route's method there,
// requests() the caller's filter.
bool methodMatches(const QByteArray& routeMethod, const QByteArray& method)
{
    return routeMethod == "*" || routeMethod == method;
}

} // namespace

FakeHttpPeer::FakeHttpPeer(QObject* parent)
    : QObject(parent)
    , m_handler([this](net::HttpRequest request) { return dispatch(std::move(request)); })
    , m_server(std::make_unique<net::HttpServer>(m_handler))
{
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("FakeHttpPeer cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
}

FakeHttpPeer::~FakeHttpPeer() = default;

QUrl FakeHttpPeer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl FakeHttpPeer::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl().toString() + pathAndQuery);
}

quint16 FakeHttpPeer::port() const
{
    return m_server->serverPort();
}

bool FakeHttpPeer::listenOn(quint16 port)
{
    // Port 0 asks the system to choose, so it skips this shortcut and binds anew.
    if (port != 0 && port == this->port())
        return true;
    m_server->close();
    return m_server->listen(QHostAddress::LocalHost, port);
}

void FakeHttpPeer::route(const QByteArray& method, const QString& path, Route route)
{
    addRoute({ method, path, false, std::move(route) });
}

void FakeHttpPeer::routePrefix(const QByteArray& method, const QString& prefix, Route route)
{
    addRoute({ method, prefix, true, std::move(route) });
}

void FakeHttpPeer::reply(const QByteArray& method, const QString& path, const net::HttpResponse& response)
{
    // The response is captured by value and lives in the lambda, not in the coroutine's frame, so
    // the function object must outlive the coroutine; runRoute() sees to that.
    route(method, path, [response](net::HttpRequest) -> QCoro::Task<net::HttpResponse> { co_return response; });
}

void FakeHttpPeer::clearRoutes()
{
    m_routes.clear();
}

QList<net::HttpRequest> FakeHttpPeer::requests(const QByteArray& method, const QString& path) const
{
    QList<net::HttpRequest> matching;
    for (const net::HttpRequest& request : m_requests) {
        if (methodMatches(method, request.method) && request.path == path)
            matching.append(request);
    }
    return matching;
}

net::HttpRequest FakeHttpPeer::lastRequest() const
{
    return m_requests.isEmpty() ? net::HttpRequest {} : m_requests.constLast();
}

void FakeHttpPeer::addRoute(Entry entry)
{
    // The prefix flag is part of the key: an exact route and a prefix route for the same path stay
    // side by side.
    m_routes.removeIf([&entry](const Entry& known) {
        return known.method == entry.method && known.path == entry.path && known.prefix == entry.prefix;
    });
    m_routes.append(std::move(entry));
}

FakeHttpPeer::Route FakeHttpPeer::findRoute(const QByteArray& method, const QString& path) const
{
    const Entry* best = nullptr;
    // For "GET /a/b", a "*" prefix "/a/b" ranks (false, 4, false) and a GET prefix "/a/" ranks
    // (false, 3, true): the longer path wins, as the method is compared last.
    auto rank = [](const Entry& entry) {
        // Exact before prefix, longer prefix before shorter, named method before "*".
        return std::tuple(!entry.prefix, entry.path.size(), entry.method != "*");
    };
    for (const Entry& entry : m_routes) {
        if (!methodMatches(entry.method, method))
            continue;
        if (entry.prefix ? !path.startsWith(entry.path) : path != entry.path)
            continue;
        if (!best || rank(entry) > rank(*best))
            best = &entry;
    }
    if (best)
        return best->route;
    return [](net::HttpRequest) -> QCoro::Task<net::HttpResponse> {
        co_return net::HttpResponse::text(404, QStringLiteral("Not Found"));
    };
}

QCoro::Task<net::HttpResponse> FakeHttpPeer::dispatch(net::HttpRequest request)
{
    // Not a coroutine itself: nothing here touches the peer once the route
    // runs, so a test may delete the peer while an answer is held back.
    m_requests.append(request);
    // The route is copied out before the signal, so a slot called directly that changes the table
    // affects later requests only. Such a slot already finds this request in m_requests.
    Route route = findRoute(request.method, request.path);
    Q_EMIT requestReceived(request);
    return runRoute(std::move(route), std::move(request));
}

// Taking both by value puts them in the coroutine's frame, which keeps a capturing lambda alive
// across its suspensions.
QCoro::Task<net::HttpResponse> FakeHttpPeer::runRoute(Route route, net::HttpRequest request)
{
    co_return co_await route(std::move(request));
}

} // namespace corvane::testing

#include "moc_fake_http_peer.cpp"
