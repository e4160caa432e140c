#pragma once

#include "net/http_request_handler.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::net {
class HttpServer;
} // namespace corvane::net

namespace corvane::session {

// The redirect target of the browser sign-in: an HTTP server on 127.0.0.1 at
// a port the system assigns, waiting for the provider's redirect to
// "/auth/callback". Every callback request gets the completion page; requests
// on other paths get 404 and do not end the wait. Only the first callback
// counts.
class LoopbackCallbackServer final : public QObject, private net::HttpRequestHandler {
    Q_OBJECT
public:
    struct Callback {
        QString code; // trimmed
        QString state; // trimmed
    };

    static inline const QString callbackPath = QStringLiteral("/auth/callback");

    explicit LoopbackCallbackServer(QObject* parent = nullptr);
    ~LoopbackCallbackServer() override;
    Q_DISABLE_COPY_MOVE(LoopbackCallbackServer)

    // Raises std::runtime_error when the port cannot be opened.
    void listen();
    // "http://127.0.0.1:<port>/auth/callback"
    QString redirectUri() const;
    // The first callback, or none when none came within the limit.
    QCoro::Task<std::optional<Callback>> waitForCallback(std::chrono::milliseconds limit);
    // Stops listening and cuts open connections. Harmless to repeat.
    void close();

Q_SIGNALS:
    void callbackReceived();

private:
    class CallbackRoute;

    // Every request takes the one route.
    std::shared_ptr<Route> route(const net::HttpRequest& head) override;
    net::HttpResponse handle(const net::HttpRequest& request);

    std::shared_ptr<Route> m_route;
    std::unique_ptr<net::HttpServer> m_server;
    std::optional<Callback> m_callback;
};

} // namespace corvane::session
