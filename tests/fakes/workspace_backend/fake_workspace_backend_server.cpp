/*
 * Serves canned HTTP responses over real loopback sockets, so that client code runs against a live
 * connection. The bytes of a connection gather in a property of its socket until the head is
 * complete; the request is then recorded and its path looked up in the table that answer() and
 * hang() fill. All of it runs on the event loop of the server's thread, so a test that blocks this
 * loop gets no response.
 */
#include "fake_workspace_backend_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace corvane::testing {

FakeWorkspaceBackendServer::FakeWorkspaceBackendServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // The system picks a free port, which baseUrl() reads back, so servers running side by side do
    // not collide.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("fake backend cannot listen");
    connect(m_server, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

FakeWorkspaceBackendServer::~FakeWorkspaceBackendServer() = default;

QUrl FakeWorkspaceBackendServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

void FakeWorkspaceBackendServer::answer(const QString& path, int status, const QByteArray& body)
{
    // Replaces an earlier entry for the path, so a later answer() also ends a hang().
    m_answers.insert(path, Answer { status, body, false });
}

void FakeWorkspaceBackendServer::hang(const QString& path)
{
    m_answers.insert(path, Answer { 0, {}, true });
}

int FakeWorkspaceBackendServer::requestCount(const QString& path) const
{
    int count = 0;
    for (const Request& request : m_requests)
        count += request.path == path ? 1 : 0;
    return count;
}

void FakeWorkspaceBackendServer::readRequest(QTcpSocket* socket)
{
    // Requests without a body: the head ends with an empty line.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    // A head may arrive in pieces; what came so far is kept on the socket for the next readyRead.
    socket->setProperty("head", head);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0 || socket->property("answered").toBool())
        return;
    // One request is handled per connection; later bytes on it are ignored.
    socket->setProperty("answered", true);

    const QList<QByteArray> lines = head.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = QString::fromLatin1(requestLine.value(0));
    request.path = QString::fromUtf8(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Recorded before the hang check, so requestCount() also counts requests that never get a
    // response.
    m_requests.append(request);

    // A path without an entry yields a default Answer: status 404 and an empty body.
    const Answer answer = m_answers.value(request.path);
    if (answer.hang)
        return;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Canned\r\n";
    response += "Content-Type: application/json\r\n";
    response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    response += answer.body;
    socket->write(response);
    // Closes after the pending bytes are written, so the response is not cut off.
    socket->disconnectFromHost();
}

} // namespace corvane::testing
