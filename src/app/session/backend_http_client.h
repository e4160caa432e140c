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

namespace corvane::session {

// Sends one HTTP request to the backend or the sign-in provider and gives its
// answer, whatever the status. Every request has a time limit: when no data
// moves for that long the request ends. A request that gets no HTTP answer
// raises BackendTransportError.
class BackendHttpClient final : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit BackendHttpClient(std::chrono::milliseconds timeLimit, QObject* parent = nullptr);

    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }

    QCoro::Task<BackendAnswer> send(QByteArray method, QUrl url, Headers headers, QByteArray body = {});

private:
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace corvane::session
