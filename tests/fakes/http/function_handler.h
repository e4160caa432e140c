#pragma once

#include "net/http_request_handler.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace corvane::testing {

// The request handler of a test's server, made of functions: the answer to
// every request and, where set, which bodies stream, which requests count
// as proxied, which routes answer at once and what takes WebSocket upgrades
// (unset: every body is read whole, no request is proxied or answered at
// once, an upgrade is answered like any request).
// Each request's route is resolved from its head and holds copies of the
// functions until it has answered, so a function may capture what must live
// as long; routesResolved() counts them.
class FunctionHandler final : public net::HttpRequestHandler {
public:
    using Answer = std::function<QCoro::Task<net::HttpResponse>(net::HttpRequest)>;
    using Decision = std::function<bool(const net::HttpRequest& head)>;
    using Upgrade = std::function<void(const net::HttpRequest&, QTcpSocket*)>;

    explicit FunctionHandler(Answer answer = {});

    Answer answer;
    Decision streamsBody;
    Decision isProxied;
    Decision answersAtOnce;
    Upgrade upgrade;

    std::shared_ptr<Route> route(const net::HttpRequest& head) override;
    int routesResolved() const { return m_routesResolved; }

private:
    int m_routesResolved = 0;
};

} // namespace corvane::testing
