#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTcpSocket>

#include <optional>

namespace corvane::testing {

// A bare TCP client for the server tests: writes exact bytes (pipelined
// requests, broken requests) and reads answers one at a time. Waiting spins
// the event loop, so a server in the same thread keeps running.
class RawHttpClient final {
public:
    struct Answer {
        int status = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(QByteArrayView name) const;
        bool hasHeader(QByteArrayView name) const;
    };

    bool connectTo(quint16 port);
    void send(const QByteArray& bytes);
    // The next answer, or none when none is complete within the time.
    // headRequest: the answer to a HEAD request (no body follows). Chunked
    // bodies are decoded; a body without length or chunks ends with the
    // connection.
    std::optional<Answer> read(bool headRequest = false, int timeoutMs = 5000);
    // Nothing further arrives within the time.
    bool staysSilent(int ms);
    bool waitForClose(int timeoutMs = 5000);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void close() { m_socket.abort(); }
    QTcpSocket& socket() { return m_socket; }
    QByteArray pendingBytes() const { return m_buffer; }

private:
    std::optional<Answer> takeAnswer(bool headRequest);

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// "GET <target> HTTP/1.1" with a Host header and the extra header lines.
QByteArray httpGet(const QByteArray& target, const QByteArray& extraHeaders = {});

} // namespace corvane::testing
