#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace corvane::testing {

// A backend on 127.0.0.1 (port 0) that answers GET requests with canned
// answers per path, or never answers a path that is told to hang. It keeps
// every request it received.
class FakeWorkspaceBackendServer final : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString method;
        QString path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit FakeWorkspaceBackendServer(QObject* parent = nullptr);
    ~FakeWorkspaceBackendServer() override;

    QUrl baseUrl() const;

    void answer(const QString& path, int status, const QByteArray& body);
    void hang(const QString& path);

    const QList<Request>& requests() const { return m_requests; }
    int requestCount(const QString& path) const;

private:
    struct Answer {
        int status = 404;
        QByteArray body;
        bool hang = false;
    };

    void readRequest(QTcpSocket* socket);

    QTcpServer* m_server;
    QHash<QString, Answer> m_answers;
    QList<Request> m_requests;
};

} // namespace corvane::testing
