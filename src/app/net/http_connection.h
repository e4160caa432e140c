#pragma once

#include "http_body_stream.h"
#include "http_request_parser.h"
#include "http_server.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace corvane::net {

// One client connection of HttpServer: reads the requests, starts the
// handler for each one, and writes the answers in request order. The socket
// keeps every byte of a request head until the head is read, so that a
// WebSocket upgrade can be handed over from its first byte. A streamed body
// is written while the client takes it: the stream is read only while the
// socket holds less than a few pieces unsent.
class HttpConnection final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        HttpServer::Handler handler;
        // Takes the socket of a WebSocket upgrade; empty when upgrades go to
        // the handler like every other request.
        std::function<void(const HttpRequest&, QTcpSocket*)> handOver;
        HttpServer::Limits limits;
        // Handlers running on every connection of the server.
        std::shared_ptr<int> activeRequests;
    };

    HttpConnection(QTcpSocket* socket, Settings settings, QObject* parent);
    ~HttpConnection() override;
    Q_DISABLE_COPY_MOVE(HttpConnection)

    // Sends what is answered already, as far as the socket takes it without
    // waiting, then cuts the connection. The object deletes itself later.
    void abort();

private:
    // One request and its answer, in the order of the requests.
    struct Exchange {
        quint64 id = 0;
        bool headRequest = false;
        bool keepAlive = true;
        bool http10 = false;
        std::optional<QByteArray> answer; // the encoded head, once the handler gave it
        QByteArray body; // sent after the head (not with a body stream)
        bool closeAfter = false;
        std::optional<HttpRequest> upgrade; // a WebSocket upgrade waiting for its turn
        // A streamed body, sent after the answer's head.
        std::shared_ptr<HttpBodyStream> stream;
        HttpResponse::Framing framing = HttpResponse::Framing::length;
        qint64 remaining = 0; // bytes still due with length framing
        bool headWritten = false;
    };
    enum class Input {
        reading,
        keeping, // an upgrade request waits in the socket: leave the bytes alone
        discarding, // no further request will be read
    };

    static QCoro::Task<> serve(QPointer<HttpConnection> connection, HttpServer::Handler handler, HttpRequest request,
        quint64 id, std::shared_ptr<int> activeRequests);

    void readInput();
    void startRequest(HttpRequest request);
    void answer(quint64 id, HttpResponse response);
    void fail(HttpRequestParser::Failure failure);
    // Answers with the status and closes once the answers before it are out.
    void refuseAndClose(int status);
    void onHeadTimeout();
    void writeAnswers();
    // Writes what the front answer's stream holds, as far as the socket takes
    // it. True once the whole body is written.
    bool writeStream(Exchange& exchange);
    void dropExchanges();
    void handOverSocket(HttpRequest request);
    void closeAfterWriting();
    void consume(qsizetype bytes);
    void restartIdleTimer();
    void onIdleTimeout();
    void onDisconnected();

    QTcpSocket* m_socket;
    Settings m_settings;
    HttpRequestParser m_parser;
    QTimer m_idleTimer;
    QElapsedTimer m_lastActivity;
    QTimer m_headTimer; // runs from the first byte of a head to its end
    std::deque<Exchange> m_exchanges;
    QHostAddress m_peerAddress;
    quint16 m_peerPort = 0;
    quint64 m_nextId = 0;
    qsizetype m_heldHeadBytes = 0; // parsed bytes of the current head, still in the socket
    Input m_input = Input::reading;
    bool m_ended = false; // no further answer is written
    bool m_writing = false; // inside writeAnswers()
};

} // namespace corvane::net
