#pragma once

#include "function_handler.h"

#include "net/http_server.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace corvane::testing {

// A fake HTTP peer for tests: a real net::HttpServer on 127.0.0.1 with a port
// the system assigns. A route table keyed by method and path decides the
// answers; routes are coroutines, so a route can hold its answer back
// (co_await core::sleepFor(...), an AnswerGate or any signal). Every request
// is recorded in arrival order. A request no route takes gets 404.
//
//   FakeHttpPeer peer;
//   peer.reply("GET", "/auth/oidc/config", net::HttpResponse::json(200, QJsonDocument(config)));
//   peer.route("POST", "/token", [&gate](net::HttpRequest) -> QCoro::Task<net::HttpResponse> {
//       co_await gate.wait();
//       co_return net::HttpResponse::json(200, QJsonDocument(tokens));
//   });
//   ... peer.url("/auth/oidc/config") ... peer.requests("POST", "/token") ...
//
// A route's function object is kept alive until its answer is given, so a
// lambda route may capture; what it captures by reference must outlive the
// request.
class FakeHttpPeer final : public QObject {
    Q_OBJECT
public:
    using Route = std::function<QCoro::Task<net::HttpResponse>(net::HttpRequest)>;

    explicit FakeHttpPeer(QObject* parent = nullptr);
    ~FakeHttpPeer() override;
    Q_DISABLE_COPY_MOVE(FakeHttpPeer)

    // "http://127.0.0.1:<port>".
    QUrl baseUrl() const;
    // The base URL with a path and optional query, such as "/a/b?x=1".
    QUrl url(const QString& pathAndQuery) const;
    quint16 port() const;
    // Moves the peer to a fixed port on 127.0.0.1, for a program that others
    // are pointed at by address. False when that port cannot be bound (the
    // reason is in server().errorString()); the peer then listens nowhere.
    bool listenOn(quint16 port);

    // Routes match the percent-decoded path exactly; method "*" takes every
    // method. A route for the same method and path replaces the earlier one.
    void route(const QByteArray& method, const QString& path, Route route);
    // Routes for every path that begins with the prefix. An exact route goes
    // first, then the longest prefix; a named method beats "*".
    void routePrefix(const QByteArray& method, const QString& prefix, Route route);
    // A route with a fixed answer.
    void reply(const QByteArray& method, const QString& path, const net::HttpResponse& response);
    void clearRoutes();

    QList<net::HttpRequest> requests() const { return m_requests; }
    // The requests for one method ("*": any) and path.
    QList<net::HttpRequest> requests(const QByteArray& method, const QString& path) const;
    int requestCount() const { return int(m_requests.size()); }
    // The latest request; an empty one when there is none.
    net::HttpRequest lastRequest() const;
    void clearRequests() { m_requests.clear(); }

    // For limits, close().
    net::HttpServer& server() { return *m_server; }
    // For WebSocket upgrades and streamed bodies; its answer is the route
    // table's.
    FunctionHandler& handler() { return m_handler; }

Q_SIGNALS:
    // Sent when a request arrives, before its route runs.
    void requestReceived(const corvane::net::HttpRequest& request);

private:
    struct Entry {
        QByteArray method;
        QString path;
        bool prefix = false;
        Route route;
    };

    static QCoro::Task<net::HttpResponse> runRoute(Route route, net::HttpRequest request);
    QCoro::Task<net::HttpResponse> dispatch(net::HttpRequest request);
    void addRoute(Entry entry);
    Route findRoute(const QByteArray& method, const QString& path) const;

    FunctionHandler m_handler;
    std::unique_ptr<net::HttpServer> m_server;
    QList<Entry> m_routes;
    QList<net::HttpRequest> m_requests;
};

} // namespace corvane::testing
