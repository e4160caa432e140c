#pragma once

#include "fakes/http/answer_gate.h"
#include "fakes/http/fake_http_peer.h"

#include "net/http_body_stream.h"
#include "net/http_request.h"
#include "net/http_server.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"
#include "remote/codeserver/code_server_instance.h"
#include "remote/computer/developer_computer_registration.h"
#include "remote/tunnel/remote_development_tunnel_service.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWebSocketServer>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

// The peers of the gateway tunnel's tests: the agent's stand-in and the
// code-server stand-ins behind it, the answers and uploads they send or take,
// and the checks of what reaches the gateway.
namespace corvane::testing {

inline const QString kTunnelTestToken = QStringLiteral("agent-token-1");

QString base64(const QByteArray& bytes);
QByteArray unbase64(const QJsonValue& value);
remote::DeveloperComputerRegistration registration(const QString& id, const QString& token = kTunnelTestToken);

// The tunnel's settings for tests: the agent's server at that port, a second
// of the reconnect delays 10 ms long, and limits a loaded machine never
// reaches (a test of a limit sets its own).
remote::RemoteDevelopmentTunnelService::Settings shortSettings(quint16 localPort);
// The CI size streams with smaller marks, so that holding back still shows;
// the full size (256 MiB) keeps the product's own.
void useStreamMarks(remote::RemoteDevelopmentTunnelService::Settings& settings, qint64 mib);
// The settings as the arguments of the tunnel's child process
// ("<setting>=<value>", times in milliseconds; the port is given apart),
// and back; none for an argument it does not know.
QStringList tunnelSettingsArguments(const remote::RemoteDevelopmentTunnelService::Settings& settings);
std::optional<remote::RemoteDevelopmentTunnelService::Settings> tunnelSettingsFromArguments(
    const QStringList& arguments, quint16 localPort);

// The workspace agent's server as the tunnel sees it (or code-server as the
// agent's proxy sees it): HTTP routes, and WebSockets that echo every
// message (text as text, bytes as bytes). Upgrades to "/refused" get 403.
// Upgrades to "/stalled" open a WebSocket that reads nothing (a code-server
// that does not read) until readStalled().
// A socket that is told "stream <bytes> <piece>" sends that many bytes as
// byte messages of the piece's size, each beginning with its number,
// whenever its own socket has room (as code-server does).
class FakeAgent final : public QObject {
public:
    FakeAgent();
    Q_DISABLE_COPY_MOVE(FakeAgent)

    int openSockets() const;
    // The stalled sockets read from now on; what they take (their frames'
    // bytes as sent) counts in stalledBytesRead.
    void readStalled();

    FakeHttpPeer peer;
    QList<net::HttpRequest> upgrades;
    QList<QPointer<QWebSocket>> sockets;
    // Bytes the stand-in has handed to its sockets, and what each socket
    // may hold unsent before it waits.
    qint64 streamed = 0;
    qint64 standInRoom = 1024 * 1024;
    QList<QPointer<QTcpSocket>> stalled;
    qint64 stalledBytesRead = 0;

private:
    void stream(QWebSocket* socket, qint64 total, qint64 piece);
    void stall(const net::HttpRequest& request, QTcpSocket* socket);
    void readFrom(QTcpSocket* socket);

    bool m_readingStalled = false;

    QWebSocketServer m_sockets;
};

// code-server's stand-in for a large answer: a body of numbered pieces, each
// beginning with its answer's number and its own, written whenever the
// server's stream has room (as code-server does). Counts what it hands on.
class NumberedAnswerBody final : public QObject {
public:
    static constexpr qint64 piece = 32 * 1024;

    NumberedAnswerBody(std::shared_ptr<net::HttpBodyStream> stream, qint32 answer, qint64 bytes, qint64* handedOn);
    Q_DISABLE_COPY_MOVE(NumberedAnswerBody)

    // The bytes of the answer's piece of that number.
    static QByteArray pieceOf(qint32 answer, qint32 index, qint64 size);

private:
    void produce();

    std::shared_ptr<net::HttpBodyStream> m_stream;
    qint32 m_answer;
    qint32 m_next = 0;
    qint64 m_left;
    qint64* m_handedOn;
};

// Checks the "http_response" messages of numbered answers piece by piece as
// the gateway reads them, without putting a message together: its head (id
// and status), its body's Base64 against the answer's numbered pieces, all
// of them in order, and its end.
class NumberedReplyCheck final {
public:
    explicit NumberedReplyCheck(qint64 answerBytes);

    // A piece of the message being read; end: its last piece.
    void feed(QByteArrayView piece, bool end);

    std::function<void(int id)> onWhole;
    QStringList faults;
    int messages = 0;

private:
    void takeBody(const QByteArray& text);
    // The decoded bytes against the answer's pieces at their place.
    void check(QByteArrayView bytes);
    void finishMessage();
    void fault(const QString& text);

    qint64 m_answerBytes;
    QByteArray m_head;
    bool m_inBody = false;
    bool m_bodyEnded = false;
    int m_id = -1;
    int m_status = 0;
    QByteArray m_base64;
    QByteArray m_tail;
    qint64 m_offset = 0;
    bool m_intact = true;
    QByteArray m_expected;
    qint64 m_expectedIndex = -1;
};

// An "http" message that uploads a body to a path, made as the gateway
// writes it: the body's bytes follow a pattern and are never held whole,
// nor is the message's text.
class UploadMessage final {
public:
    // bytes: a multiple of 3, so that its Base64 has no padding.
    UploadMessage(const QString& id, const QString& path, qint64 bytes);

    qint64 textBytes() const;
    // The body's bytes at that place.
    static QByteArray bodyPiece(qint64 offset, qint64 length);
    // The SHA-256 of the body, in hexadecimal.
    QByteArray bodyHash() const;
    // The message's text at that place: its head, the body's Base64, its end.
    QByteArray textPiece(qint64 offset, qint64 length) const;

private:
    QByteArray m_head;
    QByteArray m_tail;
    qint64 m_bytes;
    qint64 m_base64Bytes;
};

// The agent's server as the app has it for a project's code-server on that
// port: its proxy behind "/project/shop/", for HTTP and WebSockets.
class ProxiedAgent final {
public:
    explicit ProxiedAgent(quint16 codeServerPort);
    Q_DISABLE_COPY_MOVE(ProxiedAgent)

    bool listen();
    quint16 port() const { return m_server.serverPort(); }

    static inline const QString prefix = QStringLiteral("/project/shop/");

private:
    remote::WorkspaceAgentCodeServerProxy m_proxy;
    remote::CodeServerInstance m_instance;
    FunctionHandler m_handler;
    net::HttpServer m_server;
};

// The agent's stand-in for uploads ("POST /upload..."): answers the SHA-256
// of the body it got, in hexadecimal, once the gate (when given) lets it.
// With readsLate, the body streams in and none of it is read until the gate
// is open (an upstream that reads slowly): what the system's buffers do not
// take waits in the app.
void routeUploads(FakeHttpPeer& peer, AnswerGate* gate = nullptr, bool readsLate = false);

} // namespace corvane::testing
