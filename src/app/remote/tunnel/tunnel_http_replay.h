#pragma once

#include "tunnel_http_response_text.h"
#include "tunnel_messages.h"

#include "remote/config/remote_development_config_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::net {
class HttpClient;
}

namespace corvane::remote {

class TunnelBackPressure;

// Replays one "http" message of the gateway against the agent's server on
// 127.0.0.1 and gives the "http_response" message to send back: the local
// answer (no redirect followed, the body read whole, and read only while the
// tunnel's back-pressure lets it), or 502 with the error text when the replay
// fails. The body stays in the pieces it was read in; the message's text is
// made from them as the tunnel takes it. A request body (an upload) is handed
// on as the connection takes it, and let go of once it has gone out whole.
class TunnelHttpReplay final {
public:
    struct Request {
        QString id;
        QByteArray method;
        QString path;
        TunnelMessages::HeaderList headers; // filtered already
        QByteArray body;

        // The room the body takes (decoded where its Base64 text was, it
        // keeps the text's room).
        qint64 heldBodyBytes() const { return body.capacity(); }
    };
    struct Limits {
        quint16 localPort = RemoteDevelopmentConfigService::agentPort;
        std::chrono::milliseconds headTimeout { std::chrono::seconds(25) };
        std::chrono::milliseconds bodyIdleTimeout { std::chrono::seconds(60) };
        qsizetype maxBodyBytes = 32 * 1024 * 1024;
    };

    // The client is used only before the first wait; it and the pressure
    // may go away while the answer is read. bodyGone runs once, when the
    // request's body has been let go of: gone out whole, or the replay over.
    static QCoro::Task<std::unique_ptr<TunnelHttpResponseText>> run(net::HttpClient& client, Request request,
        Limits limits, TunnelBackPressure* pressure = nullptr, std::function<void()> bodyGone = {});
};

} // namespace corvane::remote
