#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace corvane::testing {

// A bare TCP peer on 127.0.0.1 for answers FakeHttpPeer does not give: it
// writes its bytes as they stand once a request head is in, so an answer
// may lack a content length, stop mid-body or never come. With
// closeAfterAnswer it closes the connection after writing, else it keeps it
// open until dropConnections().
class RawLoopbackPeer final : public QObject {
    Q_OBJECT
public:
    RawLoopbackPeer(QByteArray answer, bool closeAfterAnswer, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(RawLoopbackPeer)

    // "http://127.0.0.1:<port>" + path.
    QString url(const QString& path = QStringLiteral("/update.dmg")) const;
    // A request head arrived and the answer was written.
    bool answered() const { return m_answered; }
    // The client closed a connection the peer still held open.
    bool clientClosed() const { return m_clientClosed; }
    // Closes every connection at once, as a server that goes away.
    void dropConnections();

private:
    QTcpServer m_server;
    QByteArray m_answer;
    bool m_close;
    QByteArray m_request;
    bool m_answered = false;
    bool m_clientClosed = false;
    bool m_dropping = false;
    QList<QPointer<QTcpSocket>> m_sockets;
};

} // namespace corvane::testing
