/*
 * Builds the agent's HTTP responses and maps exceptions from its operations to them. Operations
 * written as coroutines pass through ofSteps(), which returns their response, answers 503 when the
 * agent has gone, and leaves other exceptions to failure(), which logs them and chooses between
 * 400 and 500.
 */
#include "agent_answers.h"

#include "agent_presence.h"
#include "agent_request_error.h"

#include "core/app_exception.h"
#include "core/ordered_json_object.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"

namespace corvane::remote {

using net::HttpResponse;

HttpResponse AgentAnswers::json(const core::OrderedJsonObject& body)
{
    HttpResponse response;
    response.headers.append(
        { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8") });
    response.body = body.toJson();
    return response;
}

HttpResponse AgentAnswers::empty(int status)
{
    HttpResponse response;
    response.status = status;
    return response;
}

HttpResponse AgentAnswers::redirect(const QByteArray& location)
{
    HttpResponse response;
    // A 301 is permanent: a browser may remember the target and skip this request next time.
    response.status = 301;
    response.headers.append({ QByteArrayLiteral("location"), location });
    return response;
}

HttpResponse AgentAnswers::unframeableHtml(const QByteArray& html)
{
    HttpResponse response { 200,
        { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html; charset=utf-8") } }, html };
    // Both headers forbid framing; browsers that do not know frame-ancestors still follow
    // X-Frame-Options.
    response.headers.append({ QByteArrayLiteral("X-Frame-Options"), QByteArrayLiteral("DENY") });
    response.headers.append(
        { QByteArrayLiteral("Content-Security-Policy"), QByteArrayLiteral("frame-ancestors 'none'") });
    return response;
}

HttpResponse AgentAnswers::refusal(const QString& text)
{
    return HttpResponse::text(409, text);
}

HttpResponse AgentAnswers::agentGone()
{
    return empty(503);
}

HttpResponse AgentAnswers::failure(std::exception_ptr failure)
{
    try {
        // Throwing it again lets the catch clauses sort it by type. The pointer must not be null.
        std::rethrow_exception(failure);
    } catch (const AgentRequestError& refused) {
        core::QbLogger::info(QStringLiteral("[WorkspaceAgent] request refused: ") + refused.message());
        return HttpResponse::text(400, refused.message());
    } catch (...) {
        core::QbLogger::error(QStringLiteral("[WorkspaceAgent] request failed"), failure, core::currentStackTrace());
    }
    return HttpResponse::text(500, core::describeException(failure));
}

QCoro::Task<HttpResponse> AgentAnswers::ofSteps(QCoro::Task<HttpResponse> steps)
{
    std::exception_ptr failure;
    try {
        co_return co_await std::move(steps);
    } catch (const AgentGone&) {
        // This clause has to stand before the catch-all, which would lead to an error log and a
        // 500.
        co_return agentGone();
    } catch (...) {
        // Kept so that it can be answered after the handler has ended.
        failure = std::current_exception();
    }
    co_return AgentAnswers::failure(failure);
}

} // namespace corvane::remote
