#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <memory>

namespace corvane::fuzz {

class StandInConnection;

// How code-server's stand-in answers one request: three bytes of the input.
//
//   kind % 12            the answer (below); kind / 12 odd: it comes as soon
//                        as the request's head is in, not after its body;
//                        kind / 24 % 4: it begins after 0, 2, 20 or 150 ms
//   size                 its size, in the kind's own scale
//   ending % 4           0 whole; 1 closed, 2 reset, 3 stalled (the
//                        connection held open, nothing more sent) once
//                        `ending / 4` sixty-fourths of it are out (an answer
//                        without end: after 2^(ending / 4 % 26) bytes)
//
// HTTP kinds: 0 small with a length (size bytes), 1 large with a length
// (2^(10 + size % 14) bytes), 2 the same chunked (chunks of 1 + size * 64
// bytes), 3 the same until the connection closes, 4 endless chunked, 5
// endless until the close, 6 no answer at all, 7 an HTML page (the workspace
// page's bootstrap reads it whole; 2^(6 + size % 18) bytes, chunked when
// size is odd), 8 "100 Continue" and then a small answer, 9 204, 304, or a
// redirect (relative or to another host), 10 a malformed answer (size
// picks how), 11 a length twice what is sent. A HEAD request gets no body.
//
// WebSocket upgrades take kind % 6: 0 accepted, every message echoed; 1
// accepted, endless frames of 16 KiB; 2 accepted, one message of
// 2^(10 + size % 15) bytes, then echoed; 3 refused (404); 4 no answer; 5
// accepted with a wrong Sec-WebSocket-Accept.
struct UpstreamPlan {
    quint8 kind = 0;
    quint8 size = 0;
    quint8 ending = 0;
};

// code-server's stand-in on 127.0.0.1: requests are read with the server's
// own parser (bodies read and dropped), and each request takes the next plan
// in turn, over all connections.
class UpstreamStandIn final : public QObject {
    Q_OBJECT
public:
    explicit UpstreamStandIn(QList<UpstreamPlan> plans);
    ~UpstreamStandIn() override;
    Q_DISABLE_COPY_MOVE(UpstreamStandIn)

    quint16 port() const { return m_server.serverPort(); }
    // Some connection has a request it has not answered whole, or pipes a
    // WebSocket: the proxy still has something to end.
    bool busy() const;

private:
    void accept();
    UpstreamPlan nextPlan();

    QTcpServer m_server;
    QList<UpstreamPlan> m_plans;
    int m_next = 0;
    QList<QPointer<StandInConnection>> m_connections;
};

} // namespace corvane::fuzz
