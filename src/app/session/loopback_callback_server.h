#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::net {
class HttpServer;
struct HttpRequest;
struct HttpResponse;
} // namespace corvane::net

namespace corvane::session {

// The redirect target of the browser sign-in: an HTTP server on 127.0.0.1 at
// a port the system assigns, waiting for the provider's redirect to
// "/auth/callback". Every callback request gets the completion page; requests
// on other paths get 404 and do not end the wait. Only the first callback
// counts.
class LoopbackCallbackServer final : public QObject {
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
    QCoro::Task<net::HttpResponse> handle(net::HttpRequest request);

    std::unique_ptr<net::HttpServer> m_server;
    std::optional<Callback> m_callback;
};

} // namespace corvane::session
