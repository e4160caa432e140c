#pragma once

#include <QString>

#include <stdexcept>

namespace corvane::net {

// A request of HttpClient that got no complete answer. The message is English
// and names what went wrong ("Connection refused", "No answer within 25 s").
class HttpClientError : public std::runtime_error {
public:
    enum class Kind {
        invalidRequest, // a method, target or header that cannot be sent
        connectFailed,
        timedOut,
        connectionClosed, // the peer ended the connection before the answer did
        malformedAnswer,
        answerTooLarge,
        aborted, // the caller or the closing client ended it
    };

    HttpClientError(Kind kind, const QString& message);

    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
};

} // namespace corvane::net
