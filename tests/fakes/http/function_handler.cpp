/*
 * Turns a set of plain functions into a server's request handler. For each request head, route()
 * evaluates the decision functions and packs their results, with copies of the answer and upgrade
 * functions, into a FunctionRoute. Changing a function on the handler therefore affects only
 * routes resolved afterwards.
 */
#include "function_handler.h"

#include <QTcpSocket>

namespace corvane::testing {

namespace {

class FunctionRoute final : public net::HttpRequestHandler::Route {
public:
    FunctionRoute(
        FunctionHandler::Answer answer, FunctionHandler::Upgrade upgrade, bool streams, bool proxied, bool atOnce)
        : m_answer(std::move(answer))
        , m_upgrade(std::move(upgrade))
        , m_streams(streams)
        , m_proxied(proxied)
        , m_atOnce(atOnce)
    {
    }

    bool streamsBody() const override { return m_streams; }
    bool isProxied() const override { return m_proxied; }
    bool answersAtOnce() const override { return m_atOnce; }
    bool takesUpgrade() const override { return bool(m_upgrade); }

    QCoro::Task<net::HttpResponse> handle(net::HttpRequest request) override
    {
        // Without an answer function each request gets 404, since calling an empty std::function
        // would throw.
        if (!m_answer)
            co_return net::HttpResponse::text(404, QStringLiteral("Not Found"));
        co_return co_await m_answer(std::move(request));
    }

    // Precondition: takesUpgrade() is true, as m_upgrade is called without a check.
    void upgrade(const net::HttpRequest& request, QTcpSocket* socket) override { m_upgrade(request, socket); }

private:
    FunctionHandler::Answer m_answer;
    FunctionHandler::Upgrade m_upgrade;
    bool m_streams;
    bool m_proxied;
    bool m_atOnce;
};

} // namespace

FunctionHandler::FunctionHandler(Answer answer)
    : answer(std::move(answer))
{
}

std::shared_ptr<net::HttpRequestHandler::Route> FunctionHandler::route(const net::HttpRequest& head)
{
    ++m_routesResolved;
    // An unset decision function counts as false.
    return std::make_shared<FunctionRoute>(answer, upgrade, streamsBody && streamsBody(head),
        isProxied && isProxied(head), answersAtOnce && answersAtOnce(head));
}

} // namespace corvane::testing
