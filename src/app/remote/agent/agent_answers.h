#pragma once

#include "net/http_response.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <exception>

namespace corvane::core {
class OrderedJsonObject;
}

namespace corvane::remote {

// The answers of the agent's own routes and operations.
class AgentAnswers final {
public:
    AgentAnswers() = delete;

    static net::HttpResponse json(const core::OrderedJsonObject& body);
    static net::HttpResponse empty(int status);
    static net::HttpResponse redirect(const QByteArray& location);
    // A page of the agent, in UTF-8: no other site may frame it (and its
    // Start, Stop and Clone buttons).
    static net::HttpResponse unframeableHtml(const QByteArray& html);
    // What the agent cannot do for the request as things are (a project it
    // does not know, tools that are missing, no sign-in, a clone refused):
    // 409 with the text.
    static net::HttpResponse refusal(const QString& text);
    // A request whose agent went while it waited: nobody reads the answer.
    static net::HttpResponse agentGone();
    // The answer to a request that raised: 400 for an AgentRequestError,
    // logged as a refusal; else 500, logged as a failure with the stack.
    static net::HttpResponse failure(std::exception_ptr failure);
    // The answer of an operation's steps: theirs; agentGone() when the agent
    // went while they waited (AgentGone); else the answer to their failure.
    static QCoro::Task<net::HttpResponse> ofSteps(QCoro::Task<net::HttpResponse> steps);
};

} // namespace corvane::remote
