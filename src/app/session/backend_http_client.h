#pragma once

#include "backend_answer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <memory>

namespace corvane::session {

// Sends one HTTP request to the backend or the sign-in provider and gives its
// answer, whatever the status. Every request has a total deadline (however
// slowly the answer trickles in) and its answer body a size cap; a request
// that passes either, that gets no HTTP answer, or that is redirected to
// another origin (scheme, host or port) raises BackendTransportError.
// Redirects within the same origin are followed: the credentials of a
// request (its Authorization header, a token form) never reach another host.
class BackendHttpClient final : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static constexpr qint64 defaultMaxAnswerBytes = 16 * 1024 * 1024;

    // Request methods as named values: GCC 12 cannot keep a string literal
    // alive across a suspension point, so none goes into a co_await.
    static const QByteArray get;
    static const QByteArray post;
    static const QByteArray patch;

    BackendHttpClient(
        std::chrono::milliseconds timeLimit, qint64 maxAnswerBytes = defaultMaxAnswerBytes, QObject* parent = nullptr);

    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }

    QCoro::Task<BackendAnswer> send(QByteArray method, QUrl url, Headers headers, QByteArray body = {});

private:
    // Shared with the requests in flight: a request that outlives its client
    // (the session service went away meanwhile) still ends by its answer or
    // its deadline, and its caller finds out then that nobody waits.
    // The last of them deletes the manager at once, and with it Qt's network
    // thread of the manager: a deletion left to a later turn of the event
    // loop never comes when the app ends, and the thread then runs on into
    // the process's exit. None of them lets go inside a signal of the
    // manager or of one of its replies (a request resumes from the event
    // loop once its reply has ended).
    std::shared_ptr<QNetworkAccessManager> m_network;
    std::chrono::milliseconds m_timeLimit;
    qint64 m_maxAnswerBytes;
};

} // namespace corvane::session
