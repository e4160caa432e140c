/*
 * Takes the browser's redirect at the end of a sign-in. listen() has to come before redirectUri(),
 * as the port is known only then. A request reaches handle() through the shared route; the first
 * callback is stored in m_callback, and callbackReceived() then wakes waitForCallback().
 */
#include "loopback_callback_server.h"

#include "core/signal_wait.h"
#include "net/http_server.h"

#include <stdexcept>

namespace corvane::session {

namespace {

const QString kCompletionPage = QStringLiteral(
    "<html><body style=\"font-family:sans-serif;padding:24px;\"><h2>Corvane</h2><p>Die Anmeldung wurde "
    "abgeschlossen. Dieses Fenster kann jetzt geschlossen werden.</p></body></html>");

} // namespace

// Carries requests from the HTTP server's route interface to the private handle(). It holds a
// plain reference, so it may only be used while the LoopbackCallbackServer exists.
class LoopbackCallbackServer::CallbackRoute final : public Route {
public:
    explicit CallbackRoute(LoopbackCallbackServer& server)
        : m_server(server)
    {
    }

    QCoro::Task<net::HttpResponse> handle(net::HttpRequest request) override { co_return m_server.handle(request); }

private:
    LoopbackCallbackServer& m_server;
};

LoopbackCallbackServer::LoopbackCallbackServer(QObject* parent)
    : QObject(parent)
    , m_route(std::make_shared<CallbackRoute>(*this))
    , m_server(std::make_unique<net::HttpServer>(static_cast<HttpRequestHandler&>(*this)))
{
}

LoopbackCallbackServer::~LoopbackCallbackServer()
{
    close();
}

void LoopbackCallbackServer::listen()
{
    if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), 0))
        throw std::runtime_error(
            "The sign-in callback port could not be opened: " + m_server->errorString().toStdString());
}

QString LoopbackCallbackServer::redirectUri() const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(callbackPath);
}

QCoro::Task<std::optional<LoopbackCallbackServer::Callback>> LoopbackCallbackServer::waitForCallback(
    std::chrono::milliseconds limit)
{
    // The signal is not repeated: without this test, a redirect that came before the wait would be
    // missed and the wait would run to its limit.
    if (!m_callback)
        co_await core::waitForSignal(this, &LoopbackCallbackServer::callbackReceived, limit);
    // Read whatever ended the wait; after a timeout m_callback is still empty.
    co_return m_callback;
}

void LoopbackCallbackServer::close()
{
    if (m_server)
        m_server->close();
}

std::shared_ptr<net::HttpRequestHandler::Route> LoopbackCallbackServer::route(const net::HttpRequest&)
{
    return m_route;
}

net::HttpResponse LoopbackCallbackServer::handle(const net::HttpRequest& request)
{
    if (request.path != callbackPath)
        return net::HttpResponse::text(404, QStringLiteral("Not Found"));
    if (!m_callback) {
        // A missing query item gives empty text, so a redirect without "code" still counts as the
        // callback and ends the wait.
        m_callback = Callback { request.query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).trimmed(),
            request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).trimmed() };
        // Emitted after storing, since the resumed waiter reads m_callback.
        Q_EMIT callbackReceived();
    }
    return net::HttpResponse::html(200, kCompletionPage);
}

} // namespace corvane::session

#include "moc_loopback_callback_server.cpp"
