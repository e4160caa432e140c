#include "fakes/gateway/fake_gateway.h"
#include "fakes/gateway/live_heap.h"
#include "fakes/gateway/throttled_gateway.h"
#include "fakes/http/answer_gate.h"
#include "fakes/http/endless_body.h"
#include "fakes/http/fake_http_peer.h"
#include "support/await_task.h"
#include "support/refusing_port.h"
#include "support/test_environment.h"
#include "support/wait_until.h"

#include "core/qb_logger.h"
#include "core/service_registry.h"
#include "net/http_body_stream.h"
#include "net/web_socket_frames.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"
#include "remote/computer/developer_computer_registration.h"
#include "remote/tunnel/remote_development_tunnel_service.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;
using core::QbLogger;
using net::HttpRequest;
using net::HttpResponse;
using remote::DeveloperComputerRegistration;
using remote::RemoteDevelopmentTunnelService;
using State = remote::RemoteDevelopmentTunnelConnectionState;

namespace {

const QString kToken = QStringLiteral("agent-token-1");

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray unbase64(const QJsonValue& value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

DeveloperComputerRegistration registration(const QString& id, const QString& token = kToken)
{
    DeveloperComputerRegistration result;
    result.id = id;
    result.agentToken = token;
    return result;
}

// The workspace agent's server as the tunnel sees it: HTTP routes, and
// WebSockets that echo every message (text as text, bytes as bytes).
// Upgrades to "/refused" get 403.
class FakeAgent final : public QObject {
public:
    FakeAgent()
        : m_sockets(QStringLiteral("fake-agent"), QWebSocketServer::NonSecureMode)
    {
        peer.server().setUpgradeHandler([this](const HttpRequest& request, QTcpSocket* socket) {
            upgrades.append(request);
            if (request.path == QLatin1String("/refused"))
                net::HttpServer::respondAndClose(socket, HttpResponse::text(403, QStringLiteral("no")));
            else
                m_sockets.handleConnection(socket);
        });
        connect(&m_sockets, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* socket = m_sockets.nextPendingConnection()) {
                socket->setParent(this);
                sockets.append(socket);
                connect(socket, &QWebSocket::textMessageReceived, socket, [this, socket](const QString& text) {
                    const QStringList words = text.split(QLatin1Char(' '));
                    if (words.size() == 3 && words.first() == QLatin1String("stream"))
                        stream(socket, words.at(1).toLongLong(), words.at(2).toLongLong());
                    else
                        socket->sendTextMessage(text);
                });
                connect(socket, &QWebSocket::binaryMessageReceived, socket,
                    [socket](const QByteArray& bytes) { socket->sendBinaryMessage(bytes); });
                connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // A socket that is told "stream <bytes> <piece>" sends that many bytes
    // as byte messages of the piece's size, each beginning with its number,
    // whenever its own socket has room (as code-server does).
    void stream(QWebSocket* socket, qint64 total, qint64 piece)
    {
        const auto own = std::make_shared<qint64>(0);
        const auto produce = [this, socket, total, piece, own] {
            while (*own < total && socket->bytesToWrite() < standInRoom) {
                QByteArray message(piece, char('a' + *own / piece % 26));
                qToBigEndian<qint64>(*own / piece, message.data());
                socket->sendBinaryMessage(message);
                *own += piece;
                streamed += piece;
            }
        };
        connect(socket, &QWebSocket::bytesWritten, socket, produce);
        produce();
    }
    // Bytes the stand-in of code-server has handed to its sockets, and what
    // each socket may hold unsent before it waits.
    qint64 streamed = 0;
    qint64 standInRoom = 1024 * 1024;

    int openSockets() const
    {
        int count = 0;
        for (const QPointer<QWebSocket>& socket : sockets)
            count += socket && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return count;
    }

    FakeHttpPeer peer;
    QList<HttpRequest> upgrades;
    QList<QPointer<QWebSocket>> sockets;

private:
    QWebSocketServer m_sockets;
};

// code-server's stand-in for a large answer: a body of numbered pieces, each
// beginning with its answer's number and its own, written whenever the
// server's stream has room (as code-server does). Counts what it hands on.
class NumberedAnswerBody final : public QObject {
public:
    static constexpr qint64 piece = 32 * 1024;

    NumberedAnswerBody(std::shared_ptr<net::HttpBodyStream> stream, qint32 answer, qint64 bytes, qint64* handedOn)
        : m_stream(std::move(stream))
        , m_answer(answer)
        , m_left(bytes)
        , m_handedOn(handedOn)
    {
        connect(m_stream.get(), &net::HttpBodyStream::drained, this, &NumberedAnswerBody::produce);
        connect(m_stream.get(), &net::HttpBodyStream::cancelled, this, &QObject::deleteLater);
        QMetaObject::invokeMethod(this, &NumberedAnswerBody::produce, Qt::QueuedConnection);
    }

    // The bytes of the answer's piece of that number.
    static QByteArray pieceOf(qint32 answer, qint32 index, qint64 size)
    {
        QByteArray bytes(size, char('a' + (answer + index) % 26));
        qToBigEndian<qint32>(answer, bytes.data());
        qToBigEndian<qint32>(index, bytes.data() + 4);
        return bytes;
    }

private:
    void produce()
    {
        while (m_left > 0 && !m_stream->isFull()) {
            const qint64 size = std::min(piece, m_left);
            m_stream->write(pieceOf(m_answer, m_next++, size));
            m_left -= size;
            *m_handedOn += size;
        }
        if (m_left == 0) {
            m_stream->finish();
            m_stream->disconnect(this);
            deleteLater();
        }
    }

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
    explicit NumberedReplyCheck(qint64 answerBytes)
        : m_answerBytes(answerBytes)
    {
    }

    // A piece of the message being read; end: its last piece.
    void feed(QByteArrayView piece, bool end)
    {
        if (!m_inBody) {
            m_head += piece;
            const qsizetype bodyAt = m_head.indexOf(kBodyStart);
            if (bodyAt < 0) {
                if (end)
                    fault(QStringLiteral("a message without a body: ") + QString::fromUtf8(m_head.left(200)));
                return;
            }
            static const QRegularExpression head(QStringLiteral(
                "^\\{\"type\":\"http_response\",\"id\":\"(\\d+)\",\"status\":(\\d+),\"headers\":\\{.*\\},$"));
            const QRegularExpressionMatch match = head.match(QString::fromUtf8(m_head.first(bodyAt)));
            m_id = match.hasMatch() ? match.captured(1).toInt() : -1;
            m_status = match.captured(2).toInt();
            piece = QByteArrayView(m_head).sliced(bodyAt + kBodyStart.size());
            m_inBody = true;
            takeBody(piece.toByteArray());
            m_head.clear();
        } else {
            takeBody(piece.toByteArray());
        }
        if (end)
            finishMessage();
    }

    std::function<void(int id)> onWhole;
    QStringList faults;
    int messages = 0;

private:
    static constexpr QByteArrayView kBodyStart = "\"body\":\"";
    static constexpr QByteArrayView kEnd = "\",\"end\":true}";

    void takeBody(const QByteArray& text)
    {
        if (m_bodyEnded) {
            m_tail += text;
            return;
        }
        const qsizetype quote = text.indexOf('"');
        m_base64 += quote < 0 ? text : text.first(quote);
        if (quote >= 0) {
            m_bodyEnded = true;
            m_tail += text.sliced(quote);
        }
        const qsizetype whole = m_bodyEnded ? m_base64.size() : m_base64.size() / 4 * 4;
        check(QByteArray::fromBase64(m_base64.first(whole)));
        m_base64.remove(0, whole);
    }

    // The decoded bytes against the answer's pieces at their place.
    void check(QByteArrayView bytes)
    {
        constexpr qint64 piece = NumberedAnswerBody::piece;
        while (!bytes.isEmpty() && m_intact) {
            const qint64 index = m_offset / piece;
            const qint64 size = std::min(piece, m_answerBytes - index * piece);
            if (size <= 0) {
                m_intact = false;
                break;
            }
            if (m_expectedIndex != index) {
                m_expected = NumberedAnswerBody::pieceOf(m_id, qint32(index), size);
                m_expectedIndex = index;
            }
            const qint64 within = m_offset - index * piece;
            const qsizetype length = qsizetype(std::min<qint64>(bytes.size(), size - within));
            m_intact = bytes.first(length) == QByteArrayView(m_expected).sliced(within, length);
            m_offset += length;
            bytes = bytes.sliced(length);
        }
    }

    void finishMessage()
    {
        ++messages;
        if (m_id >= 0 && m_status == 200 && m_intact && m_offset == m_answerBytes && m_tail == kEnd && onWhole)
            onWhole(m_id);
        else
            fault(QStringLiteral("answer %1: status %2, %3 bytes%4")
                      .arg(m_id)
                      .arg(m_status)
                      .arg(m_offset)
                      .arg(m_intact ? QString() : QStringLiteral(", not the answer's own")));
        m_inBody = false;
        m_bodyEnded = false;
        m_base64.clear();
        m_tail.clear();
        m_offset = 0;
        m_intact = true;
        m_expectedIndex = -1;
    }

    void fault(const QString& text)
    {
        faults.append(text);
        m_inBody = false;
        m_head.clear();
    }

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

RemoteDevelopmentTunnelService::Settings shortSettings(quint16 localPort)
{
    RemoteDevelopmentTunnelService::Settings settings;
    settings.localPort = localPort;
    settings.second = 10ms;
    settings.connectTimeout = 2s;
    // Limits a loaded machine never reaches; a test of a limit sets its own.
    settings.replayHeadTimeout = 30s;
    settings.replayBodyIdleTimeout = 30s;
    settings.localConnectTimeout = 1s;
    return settings;
}

// The CI size streams with smaller marks, so that holding back still shows;
// the full size keeps the product's own.
void useStreamMarks(RemoteDevelopmentTunnelService::Settings& settings, qint64 mib)
{
    if (mib < 256) {
        settings.highWaterBytes = 1024 * 1024;
        settings.lowWaterBytes = 256 * 1024;
    }
}

} // namespace

class TestRemoteDevelopmentTunnel : public QObject {
    Q_OBJECT

    QList<QbLogger::Record> m_records;

    QStringList logged(const QString& prefix) const
    {
        QStringList messages;
        for (const QbLogger::Record& record : m_records) {
            if (record.message.startsWith(prefix))
                messages.append(record.message);
        }
        return messages;
    }

    // The delays of the "scheduling reconnect" lines, in seconds.
    QList<int> scheduledDelays() const
    {
        static const QRegularExpression delay(QStringLiteral(" in (\\d+)s$"));
        QList<int> delays;
        for (const QString& line : logged(QStringLiteral("[RemoteDevTunnel] scheduling reconnect")))
            delays.append(delay.match(line).captured(1).toInt());
        return delays;
    }

    // A running computer tunnel between the fake gateway and the fake agent.
    struct Fixture {
        explicit Fixture(RemoteDevelopmentTunnelService::Settings settings = {})
        {
            if (settings.localPort == 9400)
                settings = shortSettings(agent.peer.port());
            tunnel = std::make_unique<RemoteDevelopmentTunnelService>(settings);
        }
        bool start()
        {
            awaitTask(tunnel->start(gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
            return gateway.waitForConnection();
        }
        // Opens the local WebSocket of the id through the tunnel.
        bool openLocal(const QString& id, const QString& path = QStringLiteral("/ws"))
        {
            gateway.send({ { "type", "ws_connect" }, { "id", id }, { "path", path } });
            return !gateway.waitForMessage(QStringLiteral("ws_open"), id).isEmpty();
        }
        FakeAgent agent;
        FakeGateway gateway;
        std::unique_ptr<RemoteDevelopmentTunnelService> tunnel;
    };

private Q_SLOTS:
    void init()
    {
        m_records.clear();
        QbLogger::setSinkForTesting([this](const QbLogger::Record& record) { m_records.append(record); });
    }
    void cleanup()
    {
        QbLogger::setSinkForTesting({});
        for (const QbLogger::Record& record : m_records)
            QVERIFY2(!record.message.contains(kToken), qPrintable(record.message));
    }

    void connectsWithTheTokenInTheHeaderOnly_data()
    {
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("otherHeader");
        QTest::newRow("computer") << false << QByteArray("/remote-development-tunnel?computerId=c%201%2F2")
                                  << QByteArray("X-Computer-Agent-Token") << QByteArray("X-Workspace-Agent-Token");
        QTest::newRow("workspace") << true << QByteArray("/remote-development-tunnel?workspaceId=c%201%2F2")
                                   << QByteArray("X-Workspace-Agent-Token") << QByteArray("X-Computer-Agent-Token");
    }
    void connectsWithTheTokenInTheHeaderOnly()
    {
        QFETCH(bool, workspace);
        QFETCH(QByteArray, header);
        Fixture f;
        QSignalSpy changed(f.tunnel.get(), &RemoteDevelopmentTunnelService::changed);
        QList<State> states;
        connect(f.tunnel.get(), &RemoteDevelopmentTunnelService::changed, this,
            [&] { states.append(f.tunnel->connectionState()); });
        // The scheme's case does not matter.
        const QString backend = f.gateway.baseUrl().replace(QStringLiteral("http://"), QStringLiteral("HTTP://"));
        if (workspace)
            awaitTask(
                f.tunnel->startForWorkspace(QStringLiteral(" %1 ").arg(kToken), backend, QStringLiteral(" c 1/2 ")));
        else
            awaitTask(f.tunnel->start(backend + QLatin1Char(' '), registration(QStringLiteral(" c 1/2 "))));
        QVERIFY(f.gateway.waitForConnection());
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);

        QCOMPARE(states, (QList<State> { State::connecting, State::connected }));
        QCOMPARE(f.gateway.upgrades().size(), 1);
        const HttpRequest upgrade = f.gateway.upgrades().at(0);
        QTEST(upgrade.target, "target");
        QCOMPARE(upgrade.header(header), kToken.toUtf8());
        QFETCH(QByteArray, otherHeader);
        QVERIFY(upgrade.header(otherHeader).isEmpty());
        QVERIFY(upgrade.header("Sec-WebSocket-Protocol").isEmpty());
        QCOMPARE(f.tunnel->isRunningForWorkspace(QStringLiteral(" c 1/2 ")), workspace);
        QCOMPARE(f.tunnel->isRunningForComputer(QStringLiteral("c 1/2")), !workspace);
        QCOMPARE(logged(QStringLiteral("[RemoteDevTunnel] connected for")),
            QStringList { QStringLiteral("[RemoteDevTunnel] connected for c 1/2") });
        QCOMPARE(remote::connectionStateText(f.tunnel->connectionState()),
            QStringLiteral("RemoteDevelopmentTunnelConnectionState.connected"));
    }

    void aRepeatedStartKeepsTheConnection()
    {
        Fixture f;
        QVERIFY(f.start());
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);
        awaitTask(f.tunnel->start(f.gateway.baseUrl(), registration(QStringLiteral(" computer-1 "))));
        QTest::qWait(50);
        QCOMPARE(f.gateway.upgrades().size(), 1);

        awaitTask(f.tunnel->start(
            f.gateway.baseUrl(), registration(QStringLiteral("computer-1"), QStringLiteral("new-token"))));
        QVERIFY(f.gateway.waitForConnection());
        QCOMPARE(f.gateway.upgrades().size(), 2);
        QCOMPARE(f.gateway.upgrades().at(1).header("X-Computer-Agent-Token"), QByteArray("new-token"));
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);
    }

    void backsOffUntilAConnectSucceeds()
    {
        Fixture f;
        f.gateway.setRefusing(true);
        awaitTask(f.tunnel->start(f.gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
        QTRY_VERIFY_WITH_TIMEOUT(scheduledDelays().size() >= 7, corvane::testing::conditionWaitMs);
        QCOMPARE(scheduledDelays().mid(0, 7), (QList<int> { 1, 2, 4, 8, 16, 30, 30 }));
        QCOMPARE(f.tunnel->connectionState(), State::reconnecting);
        QVERIFY(logged(QStringLiteral("[RemoteDevTunnel] scheduling reconnect"))
                    .first()
                    .startsWith(QStringLiteral("[RemoteDevTunnel] scheduling reconnect (connectFailed) in 1s")));
        QVERIFY(!logged(QStringLiteral("[RemoteDevTunnel] connect failed")).isEmpty());

        f.gateway.setRefusing(false);
        QVERIFY(f.gateway.waitForConnection());
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);
        m_records.clear();
        // A connect that succeeded starts the delays again at 1 s.
        f.gateway.abortConnection();
        QTRY_COMPARE(scheduledDelays().size(), 1);
        QCOMPARE(scheduledDelays(), QList<int> { 1 });
        QVERIFY(logged(QStringLiteral("[RemoteDevTunnel] scheduling reconnect"))
                    .first()
                    .startsWith(QStringLiteral("[RemoteDevTunnel] scheduling reconnect (onError) in 1s")));
        QVERIFY(f.gateway.waitForConnection());
    }

    void waitsLongerWhenReplaced_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("tail");
        // The logger hides what follows "code=" as if it were a credential;
        // the start and the end of the line stand.
        QTest::newRow("code 4000") << 4000 << QString() << ") in 15s";
        QTest::newRow("reason") << 1000 << "Connection REPLACED by a newer one"
                                << ", reason=Connection REPLACED by a newer one) in 15s";
    }
    void waitsLongerWhenReplaced()
    {
        QFETCH(int, code);
        QFETCH(QString, reason);
        Fixture f;
        QVERIFY(f.start());
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);
        f.gateway.setRefusing(true);
        f.gateway.closeConnection(QWebSocketProtocol::CloseCode(code), reason);
        QTRY_COMPARE(scheduledDelays().size(), 1);
        QFETCH(QString, tail);
        const QString scheduled = logged(QStringLiteral("[RemoteDevTunnel] scheduling reconnect")).first();
        QVERIFY2(scheduled.startsWith(QStringLiteral("[RemoteDevTunnel] scheduling reconnect (onDone, code=")),
            qPrintable(scheduled));
        QVERIFY2(
            scheduled.endsWith(tail) || scheduled.endsWith(QStringLiteral("[redacted] in 15s")), qPrintable(scheduled));
        // The replacement leaves the back-off as it was: the next failure
        // waits 1 s again.
        QTRY_VERIFY_WITH_TIMEOUT(scheduledDelays().size() >= 2, corvane::testing::conditionWaitMs);
        QCOMPARE(scheduledDelays().mid(0, 2), (QList<int> { 15, 1 }));
    }

    // A gateway that takes the connection and never answers the handshake:
    // the connect fails after its time limit and is retried.
    void aSilentGatewayCountsAsAFailedConnect()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        FakeAgent agent;
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.peer.port());
        settings.connectTimeout = 200ms;
        RemoteDevelopmentTunnelService tunnel(settings);
        awaitTask(tunnel.start(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()),
            registration(QStringLiteral("computer-1"))));
        QTRY_VERIFY(!logged(QStringLiteral("[RemoteDevTunnel] connect failed")).isEmpty());
        QCOMPARE(logged(QStringLiteral("[RemoteDevTunnel] connect failed")).first(),
            QStringLiteral("[RemoteDevTunnel] connect failed: No connection within 0.2 s."));
        QTRY_VERIFY(scheduledDelays().size() >= 1);
        QCOMPARE(tunnel.connectionState(), State::reconnecting);
        awaitTask(tunnel.stop());
    }

    // The close handshake as the app goes through it: the tunnel's socket
    // meets a broken frame or a broken close frame from the gateway and lets
    // go of it at once, and still its close frame, with the code that says
    // why, reaches the gateway before the connection ends; the log says why
    // the tunnel failed. A handshake answer that names an extension the app
    // did not offer is refused: the tunnel never opens.
    void closeHandshakeWithTheGateway_data()
    {
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<QByteArray>("upgradeHeaders");
        QTest::addColumn<int>("code"); // of the app's close frame; 0: the tunnel does not open
        QTest::addColumn<QString>("why"); // in the log
        using F = net::WebSocketFrames;
        const auto close = [](quint16 code, const QByteArray& reason = {}) {
            char bytes[2];
            qToBigEndian<quint16>(code, bytes);
            return F::encode(F::close, QByteArray(bytes, 2) + reason, false);
        };
        QTest::newRow("text that is not UTF-8")
            << F::encode(F::text, "\xC0\xAE", false) << QByteArray() << 1007 << QStringLiteral("UTF-8");
        QTest::newRow("reserved bits") << QByteArray("\xC1\x01x", 3) << QByteArray() << 1002
                                       << QStringLiteral("reserved bits");
        QTest::newRow("masked frame from the gateway")
            << F::encode(F::text, "{}", true) << QByteArray() << 1002 << QStringLiteral("masked");
        QTest::newRow("a frame beyond the largest message") << F::encode(F::text, QByteArray(2048, ' '),
            false) << QByteArray() << 1009 << QStringLiteral("larger than 1024 bytes");
        QTest::newRow("fragments beyond the largest message")
            << (F::encode(F::text, QByteArray(600, ' '), false, false)
                   + F::encode(F::continuation, QByteArray(600, ' '), false))
            << QByteArray() << 1009 << QStringLiteral("larger than 1024 bytes");
        QTest::newRow("a close frame of one byte")
            << F::encode(F::close, "\x03", false) << QByteArray() << 1002 << QStringLiteral("close frame");
        QTest::newRow("close code 1005") << close(1005) << QByteArray() << 1002 << QStringLiteral("close code");
        QTest::newRow("close code 5000") << close(5000) << QByteArray() << 1002 << QStringLiteral("close code");
        QTest::newRow("close reason that is not UTF-8")
            << close(4000, "replaced \xC0\xAE") << QByteArray() << 1007 << QStringLiteral("UTF-8");
        QTest::newRow("an extension that was not offered")
            << F::encode(F::text, "{\"type\":\"ping\"}", false)
            << QByteArray("Sec-WebSocket-Extensions: permessage-deflate\r\n") << 0 << QStringLiteral("extension");
    }
    void closeHandshakeWithTheGateway()
    {
        QFETCH(QByteArray, frames);
        QFETCH(QByteArray, upgradeHeaders);
        QFETCH(int, code);
        QFETCH(QString, why);
        FakeAgent agent;
        ThrottledGateway gateway;
        gateway.setUpgradeHeaders(upgradeHeaders);
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.peer.port());
        settings.maxMessageBytes = 1024;
        // No reconnect while the test looks at the first connection.
        settings.second = 600s;
        RemoteDevelopmentTunnelService tunnel(settings);
        awaitTask(tunnel.start(gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
        QVERIFY(gateway.waitForConnection());
        gateway.sendRaw(frames);
        QTRY_VERIFY(gateway.isDisconnected());
        QTRY_COMPARE(tunnel.connectionState(), State::reconnecting);
        if (code == 0) {
            QVERIFY(logged(QStringLiteral("[RemoteDevTunnel] connected for")).isEmpty());
            const QStringList failed = logged(QStringLiteral("[RemoteDevTunnel] connect failed: "));
            QCOMPARE(failed.size(), 1);
            QVERIFY2(failed.first().contains(why), qPrintable(failed.first()));
            QVERIFY(gateway.waitForMessage(QStringLiteral("pong"), {}, 200).isEmpty());
            return;
        }
        QVERIFY(gateway.closeReceived());
        const QByteArray payload = *gateway.closeReceived();
        QCOMPARE(payload.size() >= 2 ? int(qFromBigEndian<quint16>(payload.constData())) : -1, code);
        const QStringList failed = logged(QStringLiteral("[RemoteDevTunnel] tunnel failed: "));
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains(why), qPrintable(failed.first()));
        QCOMPARE(scheduledDelays(), QList<int> { 1 });
    }

    void answersPing()
    {
        Fixture f;
        QVERIFY(f.start());
        f.gateway.send({ { "type", "ping" } });
        QVERIFY(!f.gateway.waitForMessage(QStringLiteral("pong")).isEmpty());
        QCOMPARE(f.gateway.receivedTexts(), QStringList { QStringLiteral("{\"type\":\"pong\"}") });
    }

    void replaysHttpRequests()
    {
        Fixture f;
        f.agent.peer.route("POST", QStringLiteral("/api/items"), [](HttpRequest request) -> QCoro::Task<HttpResponse> {
            HttpResponse answer = HttpResponse::text(201, QStringLiteral("got ") + QString::fromUtf8(request.body));
            answer.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("a=1")));
            answer.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("b=2")));
            answer.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
            co_return answer;
        });
        QVERIFY(f.start());
        f.gateway.send({ { "type", "http" }, { "id", "r1" }, { "method", "post" }, { "path", "/api/items?x=%20y" },
            { "headers",
                QJsonObject { { "X-Custom", "a" }, { "X-Number", 5 }, { "Host", "evil.test" },
                    { "Connection", "close" }, { "Accept-Encoding", "gzip" }, { "X-Forwarded-Host", "f.test" },
                    { "X-Forwarded-Proto", "https" }, { "Sec-WebSocket-Key", "k" }, { "Content-Length", "99" },
                    { "Forwarded", "for=x" } } },
            { "body", base64("hello") } });
        const QJsonObject reply = f.gateway.waitForMessage(QStringLiteral("http_response"), QStringLiteral("r1"));
        QVERIFY(!reply.isEmpty());

        const HttpRequest seen = f.agent.peer.lastRequest();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.target, QByteArray("/api/items?x=%20y"));
        QCOMPARE(seen.body, QByteArray("hello"));
        QCOMPARE(seen.header("host"), "127.0.0.1:" + QByteArray::number(f.agent.peer.port()));
        QCOMPARE(seen.header("accept-encoding"), QByteArray("identity"));
        QCOMPARE(seen.header("x-custom"), QByteArray("a"));
        QCOMPARE(seen.header("x-number"), QByteArray("5"));
        QCOMPARE(seen.header("x-forwarded-proto"), QByteArray("https"));
        QCOMPARE(seen.header("content-length"), QByteArray("5"));
        for (const char* dropped : { "x-forwarded-host", "sec-websocket-key", "forwarded", "connection" })
            QVERIFY2(seen.header(dropped).isEmpty(), dropped);

        QCOMPARE(reply.value("status").toInt(), 201);
        QCOMPARE(unbase64(reply.value("body")), QByteArray("got hello"));
        QCOMPARE(reply.value("end"), QJsonValue(true));
        const QJsonObject headers = reply.value("headers").toObject();
        QCOMPARE(headers.value("set-cookie").toString(), QStringLiteral("a=1, b=2"));
        QCOMPARE(headers.value("content-type").toString(), QStringLiteral("text/plain; charset=utf-8"));
        QVERIFY(!headers.contains("content-length"));
        QVERIFY(!headers.contains("content-encoding"));
        QVERIFY(!headers.contains("connection"));
        // The keys stand in the gateway's order.
        QVERIFY(f.gateway.receivedTexts().constLast().startsWith(
            QStringLiteral("{\"type\":\"http_response\",\"id\":\"r1\",\"status\":201,\"headers\":{")));
        QVERIFY(f.gateway.receivedTexts().constLast().endsWith(QStringLiteral(",\"end\":true}")));
    }

    void replaysWhatTheAgentAnswers_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("sentBody");
        QTest::newRow("GET with a body sends none")
            << QJsonObject { { "type", "http" }, { "id", "x" }, { "path", "/echo" }, { "body", base64("ignored") } }
            << 200 << QByteArray("GET ") << QByteArray();
        QTest::newRow("POST with an empty body sends none") << QJsonObject { { "type", "http" }, { "id", "x" },
            { "method", "POST" }, { "path", "/echo" }, { "body", "" } }
                                                            << 200 << QByteArray("POST ") << QByteArray();
        QTest::newRow("defaults") << QJsonObject { { "type", "http" }, { "id", "x" } } << 404 << QByteArray("Not Found")
                                  << QByteArray();
        QTest::newRow("redirect not followed")
            << QJsonObject { { "type", "http" }, { "id", "x" }, { "path", "/moved" } } << 302 << QByteArray()
            << QByteArray();
        QTest::newRow("another host in the path")
            << QJsonObject { { "type", "http" }, { "id", "x" }, { "path", "@evil.test/x" } } << 502
            << QByteArray("The path must begin with \"/\".") << QByteArray();
        QTest::newRow("line break in a header")
            << QJsonObject { { "type", "http" }, { "id", "x" }, { "path", "/echo" },
                   { "headers", QJsonObject { { "X-A", "1\r\nX-Injected: 2" } } } }
            << 502 << QByteArray("Invalid value of the request header X-A.") << QByteArray();
        QTest::newRow("an agent that does not answer")
            << QJsonObject { { "type", "http" }, { "id", "x" }, { "path", "/silent" } } << 502
            << QByteArray("No answer within 300 ms.") << QByteArray();
    }
    void replaysWhatTheAgentAnswers()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QByteArray, body);
        Fixture f;
        if (message.value("path") == QStringLiteral("/silent")) {
            RemoteDevelopmentTunnelService::Settings settings = shortSettings(f.agent.peer.port());
            settings.replayHeadTimeout = 300ms;
            f.tunnel = std::make_unique<RemoteDevelopmentTunnelService>(settings);
        }
        f.agent.peer.routePrefix("*", QStringLiteral("/echo"), [](HttpRequest request) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse::text(200, QString::fromUtf8(request.method + ' ' + request.body));
        });
        f.agent.peer.reply("GET", QStringLiteral("/moved"), { 302, { { "Location", "http://elsewhere.test/" } }, {} });
        AnswerGate gate;
        f.agent.peer.route("GET", QStringLiteral("/silent"), [&gate](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_await gate.wait();
            co_return HttpResponse::text(200, QStringLiteral("late"));
        });
        QVERIFY(f.start());
        f.gateway.send(message);
        const QJsonObject reply = f.gateway.waitForMessage(QStringLiteral("http_response"));
        QTEST(reply.value("status").toInt(), "status");
        QCOMPARE(unbase64(reply.value("body")), body);
        QFETCH(QByteArray, sentBody);
        if (reply.value("status").toInt() == 200)
            QCOMPARE(f.agent.peer.lastRequest().body, sentBody);
        if (reply.value("status").toInt() == 502) {
            QCOMPARE(reply.value("headers").toObject(), (QJsonObject { { "content-type", "text/plain" } }));
            if (body.startsWith("The path") || body.startsWith("Invalid"))
                QCOMPARE(f.agent.peer.requestCount(), 0);
        }
        if (reply.value("status").toInt() == 302)
            QCOMPARE(reply.value("headers").toObject().value("location").toString(),
                QStringLiteral("http://elsewhere.test/"));
        gate.open();
        QTest::qWait(30);
    }

    void aRefusedReplayGets502()
    {
        const RefusingPort refusing;
        Fixture f(shortSettings(refusing.port()));
        QVERIFY(f.start());
        f.gateway.send({ { "type", "http" }, { "id", "r1" }, { "path", "/" } });
        const QJsonObject reply = f.gateway.waitForMessage(QStringLiteral("http_response"), QStringLiteral("r1"));
        QCOMPARE(reply.value("status").toInt(), 502);
        QCOMPARE(unbase64(reply.value("body")), QByteArray("Connection refused"));
        QCOMPARE(f.gateway.receivedTexts().constLast(),
            QStringLiteral("{\"type\":\"http_response\",\"id\":\"r1\",\"status\":502,\"headers\":{\"content-type\":"
                           "\"text/plain\"},\"body\":\"%1\",\"end\":true}")
                .arg(base64("Connection refused")));
    }

    // A replayed answer that grows beyond the replay's limit while
    // code-server is still sending it through the agent's proxy: the replay
    // gives up (502), which cuts its connection to the agent mid-answer; the
    // app goes on, and code-server's request is cancelled. Several rounds,
    // as the cut may meet the agent reading or writing.
    void aReplayBeyondItsLimitThroughTheProxy()
    {
        FakeHttpPeer codeServer;
        core::ServiceRegistry registry;
        remote::WorkspaceAgentCodeServerProxy proxy({}, &registry);
        remote::CodeServerInstance instance;
        instance.projectId = QStringLiteral("p-1");
        instance.projectSlug = QStringLiteral("shop");
        instance.upstreamPort = codeServer.port();
        instance.status = remote::CodeServerInstance::running;
        net::HttpServer agent([&](HttpRequest request) {
            return proxy.handle(instance, QStringLiteral("/project/shop/"), std::move(request), true);
        });
        agent.setLimits(remote::WorkspaceAgentCodeServerProxy::serverLimits());
        QVERIFY(agent.listen(QHostAddress::LocalHost));
        FakeGateway gateway;
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.serverPort());
        settings.maxReplayBodyBytes = 1024 * 1024;
        RemoteDevelopmentTunnelService tunnel(settings);
        awaitTask(tunnel.start(gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
        QVERIFY(gateway.waitForConnection());

        for (int round = 0; round < 4; ++round) {
            const auto endless = std::make_shared<EndlessBody>();
            codeServer.route("GET", QStringLiteral("/endless"),
                [endless](HttpRequest) -> QCoro::Task<HttpResponse> { co_return endless->answer(); });
            const QString id = QString::number(round);
            gateway.send({ { "type", "http" }, { "id", id }, { "path", "/project/shop/endless" } });
            const QJsonObject reply = gateway.waitForMessage(QStringLiteral("http_response"), id, 60000);
            QCOMPARE(reply.value("status").toInt(), 502);
            QCOMPARE(unbase64(reply.value("body")), QByteArray("The answer is larger than 1048576 bytes."));
            QTRY_VERIFY(endless->isCancelled());
        }
        codeServer.reply("GET", QStringLiteral("/small"), HttpResponse::text(200, QStringLiteral("small")));
        gateway.send({ { "type", "http" }, { "id", "small" }, { "path", "/project/shop/small" } });
        const QJsonObject reply = gateway.waitForMessage(QStringLiteral("http_response"), QStringLiteral("small"));
        QCOMPARE(reply.value("status").toInt(), 200);
        QCOMPARE(unbase64(reply.value("body")), QByteArray("small"));
    }

    // A large body or payload is read apart from the rest of its message;
    // whatever shape the message has, it reads as Qt's JSON reads it: the
    // agent gets the body that reading gives, and a message that reading
    // refuses gets no answer.
    void readsLargeMessagesOfEveryShape_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("answered");
        QByteArray upload(96 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < upload.size(); ++i)
            upload[i] = char((i * 31 + i / 255) & 0xFF);
        const QByteArray base64 = upload.toBase64();
        QByteArray escaped = base64;
        escaped.replace("/", "\\/");
        QByteArray unicode = base64;
        unicode.replace("A", "\\u0041");
        const auto post = [](const QByteArray& members) {
            return "{\"type\":\"http\",\"id\":\"big\",\"method\":\"POST\",\"path\":\"/hash\"," + members + "}";
        };
        QTest::newRow("plain") << post("\"body\":\"" + base64 + "\"") << true;
        QTest::newRow("escaped slashes") << post("\"body\":\"" + escaped + "\"") << true;
        QTest::newRow("escaped letters") << post("\"body\":\"" + unicode + "\"") << true;
        QTest::newRow("an escaped name") << post("\"\\u0062ody\":\"" + base64 + "\"") << true;
        QTest::newRow("the body twice") << post(
            "\"body\":\"" + base64 + "\",\"body\":\"" + base64.left(base64.size() - 8) + "\"")
                                        << true;
        QTest::newRow("braces and quotes in texts before it")
            << post("\"headers\":{\"x-a\":\"}{\\\"[\",\"x-b\":\"\\\\\"},\"body\" : \"" + base64 + "\" ") << true;
        QTest::newRow("not Base64") << post("\"body\":\"" + base64 + "!\"") << false;
        QTest::newRow("a line break in the text") << post("\"body\":\"" + base64 + "\n\"") << false;
        QTest::newRow("an escape that JSON does not have") << post("\"body\":\"\\x" + base64 + "\"") << false;
        QTest::newRow("a body of another kind") << post("\"body\":[\"" + base64 + "\"]") << false;
        QTest::newRow("not JSON after it") << post("\"body\":\"" + base64 + "\",") << false;
    }
    void readsLargeMessagesOfEveryShape()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, answered);
        Fixture f;
        f.agent.peer.route("POST", QStringLiteral("/hash"), [](HttpRequest request) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse::text(
                200, QString::fromLatin1(QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex()));
        });
        QVERIFY(f.start());
        f.gateway.sendText(QString::fromUtf8(text));
        f.gateway.send({ { "type", "ping" } });
        QVERIFY(!f.gateway.waitForMessage(QStringLiteral("pong"), {}, 30000).isEmpty());
        if (!answered) {
            QVERIFY(f.gateway.messagesOfType(QStringLiteral("http_response")).isEmpty());
            QTRY_COMPARE(logged(QStringLiteral("[RemoteDevTunnel] message handling failed")).size(), 1);
            return;
        }
        const QJsonObject reply
            = f.gateway.waitForMessage(QStringLiteral("http_response"), QStringLiteral("big"), 30000);
        const QByteArray body = QByteArray::fromBase64(
            QJsonDocument::fromJson(text).object().value(QStringLiteral("body")).toString().toLatin1());
        QVERIFY(body.size() > 64 * 1024);
        QCOMPARE(reply.value("status").toInt(), 200);
        QCOMPARE(unbase64(reply.value("body")), QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    }

    // A large WebSocket message from the gateway reaches its local socket
    // whole, text and bytes alike.
    void carriesLargeWebSocketMessages()
    {
        Fixture f;
        QVERIFY(f.start());
        QVERIFY(f.openLocal(QStringLiteral("w1")));
        QByteArray bytes(200 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 13);
        const QByteArray text = QByteArray(150 * 1024, 'x') + "grüße";
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w1" }, { "payload", base64(bytes) } });
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w1" }, { "opcode", "text" }, { "payload", base64(text) } });
        const QJsonObject first = f.gateway.waitForMessage(QStringLiteral("ws_frame"), QStringLiteral("w1"), 30000);
        const QJsonObject second = f.gateway.waitForMessage(QStringLiteral("ws_frame"), QStringLiteral("w1"), 30000);
        QCOMPARE(first.value("opcode").toString(), QStringLiteral("binary"));
        QVERIFY(unbase64(first.value("payload")) == bytes);
        QCOMPARE(second.value("opcode").toString(), QStringLiteral("text"));
        QVERIFY(unbase64(second.value("payload")) == text);
    }

    // Nothing answers a message that cannot be read; the tunnel stays up.
    void badMessagesKeepTheTunnelUp()
    {
        Fixture f;
        QVERIFY(f.start());
        f.gateway.sendText(QStringLiteral("not json"));
        f.gateway.send({ { "type", "http" }, { "id", 7 } });
        f.gateway.send({ { "type", "http" }, { "path", "/" } }); // no id: no answer
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w" }, { "payload", "%%%" } });
        f.gateway.send({ { "type", "http" }, { "id", "b" }, { "method", "POST" }, { "body", "not base64!" } });
        f.gateway.send({ { "type", "unknown" } });
        f.gateway.sendText(QStringLiteral("[1, 2]"));
        f.gateway.sendBinary("{\"type\":\"ping\"}");
        f.gateway.send({ { "type", "ping" } });
        QVERIFY(!f.gateway.waitForMessage(QStringLiteral("pong")).isEmpty());
        QTest::qWait(100);
        QCOMPARE(f.gateway.received().size(), 1);
        QCOMPARE(logged(QStringLiteral("[RemoteDevTunnel] message handling failed")).size(), 3);
        QCOMPARE(f.tunnel->connectionState(), State::connected);
        QCOMPARE(f.gateway.upgrades().size(), 1);
    }

    // Frames sent before the local socket opens come right after "ws_open",
    // in order; text stays text and bytes stay bytes.
    void carriesWebSocketFrames()
    {
        Fixture f;
        QVERIFY(f.start());
        f.gateway.send({ { "type", "ws_connect" }, { "id", "w1" }, { "path", "/ws?x=1" },
            { "headers",
                QJsonObject { { "X-Custom", "a" }, { "Sec-WebSocket-Protocol", "p" }, { "Host", "evil" } } } });
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w1" }, { "opcode", "text" }, { "payload", base64("one") } });
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w1" }, { "payload", base64("two") } });
        QVERIFY(!f.gateway.waitForMessage(QStringLiteral("ws_open"), QStringLiteral("w1")).isEmpty());
        const QJsonObject first = f.gateway.waitForMessage(QStringLiteral("ws_frame"), QStringLiteral("w1"));
        const QJsonObject second = f.gateway.waitForMessage(QStringLiteral("ws_frame"), QStringLiteral("w1"));
        QCOMPARE(first.value("opcode").toString(), QStringLiteral("text"));
        QCOMPARE(unbase64(first.value("payload")), QByteArray("one"));
        QCOMPARE(second.value("opcode").toString(), QStringLiteral("binary"));
        QCOMPARE(unbase64(second.value("payload")), QByteArray("two"));
        QVERIFY(f.gateway.receivedTexts().contains(QStringLiteral("{\"type\":\"ws_open\",\"id\":\"w1\"}")));
        QVERIFY(f.gateway.receivedTexts().contains(
            QStringLiteral("{\"type\":\"ws_frame\",\"id\":\"w1\",\"opcode\":\"text\",\"payload\":\"%1\"}")
                .arg(base64("one"))));

        const HttpRequest upgrade = f.agent.upgrades.at(0);
        QCOMPARE(upgrade.target, QByteArray("/ws?x=1"));
        QCOMPARE(upgrade.header("x-custom"), QByteArray("a"));
        QCOMPARE(upgrade.header("host"), "127.0.0.1:" + QByteArray::number(f.agent.peer.port()));
        QVERIFY(upgrade.header("sec-websocket-protocol").isEmpty());

        // Live frames; an empty payload sends nothing.
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w1" }, { "opcode", "text" }, { "payload", "" } });
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w1" }, { "opcode", "text" }, { "payload", base64("три") } });
        const QJsonObject third = f.gateway.waitForMessage(QStringLiteral("ws_frame"), QStringLiteral("w1"));
        QCOMPARE(QString::fromUtf8(unbase64(third.value("payload"))), QStringLiteral("три"));
        QTest::qWait(50);
        QCOMPARE(f.gateway.messagesOfType(QStringLiteral("ws_frame")).size(), 3);
    }

    void closesWebSocketsBothWays()
    {
        Fixture f;
        QVERIFY(f.start());
        QVERIFY(f.openLocal(QStringLiteral("w1")));
        QVERIFY(f.openLocal(QStringLiteral("w2")));
        QTRY_COMPARE(f.agent.openSockets(), 2);

        // The gateway closes w1: the local socket closes and the close is
        // confirmed.
        f.gateway.send({ { "type", "ws_close" }, { "id", "w1" } });
        QTRY_COMPARE(f.agent.openSockets(), 1);
        QCOMPARE(f.gateway.waitForMessage(QStringLiteral("ws_close"), QStringLiteral("w1")),
            (QJsonObject { { "type", "ws_close" }, { "id", "w1" } }));

        // The agent closes w2: one "ws_close" without reason.
        for (const QPointer<QWebSocket>& socket : f.agent.sockets) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->close();
        }
        QCOMPARE(f.gateway.waitForMessage(QStringLiteral("ws_close"), QStringLiteral("w2")),
            (QJsonObject { { "type", "ws_close" }, { "id", "w2" } }));
        QTest::qWait(50);
        QCOMPARE(f.gateway.messagesOfType(QStringLiteral("ws_close")).size(), 2);
    }

    void reportsAFailedLocalConnect_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("headers");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused") << "/refused" << QJsonObject() << QString();
        QTest::newRow("another host") << "@evil.test/ws" << QJsonObject()
                                      << QStringLiteral("The path must begin with \"/\".");
        QTest::newRow("line break in a header")
            << "/ws" << QJsonObject { { "X-A", "1\r\nX-B: 2" } } << QStringLiteral("Invalid request header.");
    }
    void reportsAFailedLocalConnect()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, headers);
        QFETCH(QString, reason);
        Fixture f;
        QVERIFY(f.start());
        f.gateway.send({ { "type", "ws_connect" }, { "id", "w1" }, { "path", path }, { "headers", headers } });
        const QJsonObject close = f.gateway.waitForMessage(QStringLiteral("ws_close"), QStringLiteral("w1"));
        QVERIFY(close.contains("reason"));
        QVERIFY(!close.value("reason").toString().isEmpty());
        if (!reason.isEmpty())
            QCOMPARE(close.value("reason").toString(), reason);
        QVERIFY(f.gateway.messagesOfType(QStringLiteral("ws_open")).isEmpty());
    }

    // A lost tunnel closes the local WebSockets without forcing further
    // reconnects, and an answer that finds no tunnel is dropped.
    void aLostTunnelReconnectsOnce()
    {
        Fixture f;
        // The held answer and the held reconnect end when the test says so,
        // not on a time limit of a slow machine.
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(f.agent.peer.port());
        settings.connectTimeout = std::chrono::milliseconds(corvane::testing::conditionWaitMs);
        settings.replayHeadTimeout = std::chrono::milliseconds(corvane::testing::conditionWaitMs);
        f.tunnel = std::make_unique<RemoteDevelopmentTunnelService>(settings);
        AnswerGate gate;
        f.agent.peer.route("GET", QStringLiteral("/held"), [&gate](HttpRequest) -> QCoro::Task<HttpResponse> {
            co_await gate.wait();
            co_return HttpResponse::text(200, QStringLiteral("late"));
        });
        QVERIFY(f.start());
        QVERIFY(f.openLocal(QStringLiteral("w1")));
        QVERIFY(f.openLocal(QStringLiteral("w2")));
        f.gateway.send({ { "type", "http" }, { "id", "r1" }, { "path", "/held" } });
        QTRY_COMPARE(gate.waiting(), 1);
        m_records.clear();

        // The reconnect may come while the dropped answer is awaited: the
        // gateway holds it until the answer was dropped.
        const int connections = f.gateway.connectionCount();
        f.gateway.setHolding(true);
        f.gateway.abortConnection();
        QTRY_COMPARE(f.tunnel->connectionState(), State::reconnecting);
        QTRY_COMPARE(f.agent.openSockets(), 0);
        gate.open();
        QTRY_VERIFY(!logged(QStringLiteral("[RemoteDevTunnel] message dropped")).isEmpty());
        f.gateway.releaseHeld();
        QTRY_VERIFY(f.gateway.connectionCount() > connections);
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);
        QCOMPARE(scheduledDelays(), QList<int> { 1 });
        QVERIFY(logged(QStringLiteral("[RemoteDevTunnel] forcing reconnect")).isEmpty());
        QVERIFY(f.gateway.messagesOfType(QStringLiteral("http_response")).isEmpty());
    }

    void boundsTheFramesWaitingForASocket()
    {
        RemoteDevelopmentTunnelService::Settings settings;
        Fixture f;
        settings = shortSettings(f.agent.peer.port());
        settings.maxQueuedFrameBytes = 16;
        f.tunnel = std::make_unique<RemoteDevelopmentTunnelService>(settings);
        QVERIFY(f.start());
        f.gateway.send({ { "type", "ws_frame" }, { "id", "never" }, { "payload", base64("0123456789") } });
        f.gateway.send({ { "type", "ws_frame" }, { "id", "never" }, { "payload", base64("abcdefghij") } });
        QCOMPARE(f.gateway.waitForMessage(QStringLiteral("ws_close"), QStringLiteral("never")),
            (QJsonObject { { "type", "ws_close" }, { "id", "never" },
                { "reason", "Too many frames wait for the local WebSocket." } }));
        // The dropped frames made room: another id's frame waits again.
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w1" }, { "payload", base64("0123456789") } });
        QVERIFY(f.openLocal(QStringLiteral("w1")));
        QCOMPARE(unbase64(f.gateway.waitForMessage(QStringLiteral("ws_frame"), QStringLiteral("w1")).value("payload")),
            QByteArray("0123456789"));
    }

    // A gateway that reads slowly holds the local side back: code-server's
    // stand-in sends far more than may be held, the tunnel reads its local
    // WebSocket only while the gateway takes what was sent, the process's
    // memory stays within 64 MiB of its start, and every byte arrives, in
    // order. The memory may grow by three quarters of what passes through
    // at most (64 MiB at most): an unbounded tunnel takes all of it from the
    // stand-in and holds it, base64 and all, while the gateway does not read.
    // (16 MiB by default, with 1 MiB as the tunnel's high-water mark, so that
    // the test stays quick with the sanitizers; CORVANE_TUNNEL_STREAM_MIB=256
    // runs the full size with the app's own marks.)
    void aSlowGatewayHoldsTheLocalSideBack()
    {
        const qint64 mib = qEnvironmentVariableIsSet("CORVANE_TUNNEL_STREAM_MIB")
            ? qEnvironmentVariableIntValue("CORVANE_TUNNEL_STREAM_MIB")
            : 16;
        const qint64 total = mib * 1024 * 1024;
        const qint64 bound = std::min<qint64>(64 * 1024 * 1024, total * 3 / 4);
        constexpr qint64 piece = 32 * 1024;
        FakeAgent agent;
        ThrottledGateway gateway;
        gateway.setRate(1024 * 1024, 2ms);
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.peer.port());
        useStreamMarks(settings, mib);
        RemoteDevelopmentTunnelService tunnel(settings);
        awaitTask(tunnel.start(gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
        QVERIFY(gateway.waitForConnection());
        gateway.send({ { "type", "ws_connect" }, { "id", "big" }, { "path", "/ws" } });
        QVERIFY(!gateway.waitForMessage(QStringLiteral("ws_open"), QStringLiteral("big")).isEmpty());

        resetHeapPeak();
        const qint64 heapAtStart = liveHeapBytes();
        const auto grown = [heapAtStart] { return heapPeakBytes() - heapAtStart; };
        // Every allocation counts with the sanitizer; without it, what this
        // looks at.
        QTimer sample;
        connect(&sample, &QTimer::timeout, this, [] { heapPeakBytes(); });
        sample.start(5);
        qint64 received = 0;
        qint64 next = 0;
        bool inOrder = true;
        gateway.onMessage = [&](const QJsonObject& message) {
            if (message.value("type").toString() != QLatin1String("ws_frame"))
                return;
            const QByteArray bytes = unbase64(message.value("payload"));
            inOrder = inOrder && bytes.size() == piece && qFromBigEndian<qint64>(bytes.constData()) == next
                && bytes.back() == char('a' + next % 26);
            ++next;
            received += bytes.size();
            heapPeakBytes();
        };

        // The gateway stops reading: everything the stand-in sends now has
        // to wait somewhere.
        gateway.setReading(false);
        gateway.send({ { "type", "ws_frame" }, { "id", "big" }, { "opcode", "text" },
            { "payload", base64(QStringLiteral("stream %1 %2").arg(total).arg(piece).toUtf8()) } });
        QTRY_VERIFY(agent.streamed > 0);
        // The stall lasts until the stand-in is held (its socket full, and
        // nothing more taken from it for a few checks in a row) or until it
        // has sent everything (a tunnel that holds nothing back takes it all
        // and keeps it in memory).
        int quietChecks = 0;
        qint64 lastStreamed = -1;
        QTimer quiet;
        connect(&quiet, &QTimer::timeout, this, [&] {
            const bool full = !agent.sockets.isEmpty() && agent.sockets.first()
                && agent.sockets.first()->bytesToWrite() >= agent.standInRoom;
            quietChecks = full && agent.streamed == lastStreamed ? quietChecks + 1 : 0;
            lastStreamed = agent.streamed;
        });
        quiet.start(50);
        QVERIFY(waitUntil([&] { return quietChecks >= 6 || agent.streamed >= total; }, 120s));
        quiet.stop();
        QVERIFY2(agent.streamed < total * 3 / 4, QByteArray::number(agent.streamed).constData());
        QVERIFY2(grown() < bound, QByteArray::number(grown()).constData());
        const qint64 heldAfter = agent.streamed;

        gateway.setReading(true);
        QVERIFY(
            waitUntil([&] { return received >= total || !inOrder; }, std::max<std::chrono::seconds>(60s, mib * 1s)));
        sample.stop();
        QVERIFY(inOrder);
        QCOMPARE(received, total);
        QCOMPARE(agent.streamed, total);
        QVERIFY2(grown() < bound, QByteArray::number(grown()).constData());
        qDebug("%lld MiB through the tunnel, held after %.1f MiB; the heap grew by %.1f MiB at most",
            static_cast<long long>(mib), double(heldAfter) / (1024 * 1024), double(grown()) / (1024 * 1024));
    }

    // The same for replayed answers: the gateway keeps a few requests under
    // way (a new one for every answer it reads) while code-server's stand-in
    // answers each with a large body, small ones and answers of 31.5 MiB
    // (each of those one message of 42 MiB). While the gateway does not
    // read, the tunnel holds the answers back instead of reading them all,
    // and holds a whole answer once, in the pieces it was read in (its
    // message's text is made as the gateway takes it); the heap grows by
    // less than three quarters of what passes through, or twice a large
    // answer (64 MiB at most), and every answer arrives whole, its pieces in
    // order. The gateway checks the messages piece by piece as it reads
    // them. (16 MiB by default, in large answers of 7.9 MiB;
    // CORVANE_TUNNEL_STREAM_MIB=256 runs the full size with the app's own
    // marks.)
    void aSlowGatewayHoldsReplayedAnswersBack_data()
    {
        QTest::addColumn<qint64>("answerBytes"); // at 256 MiB
        QTest::addColumn<int>("underWay");
        QTest::newRow("answers of 1 MiB") << qint64(1024 * 1024) << 8;
        QTest::newRow("answers of 31.5 MiB") << qint64(63 * 512 * 1024) << 4;
    }
    void aSlowGatewayHoldsReplayedAnswersBack()
    {
        const qint64 mib = qEnvironmentVariableIsSet("CORVANE_TUNNEL_STREAM_MIB")
            ? qEnvironmentVariableIntValue("CORVANE_TUNNEL_STREAM_MIB")
            : 16;
        QFETCH(qint64, answerBytes);
        QFETCH(int, underWay);
        // The small answers keep their size; the large ones are a quarter of
        // the total below 64 MiB. A large answer may take twice its size at
        // most (64 MiB for those of 31.5 MiB).
        const bool large = answerBytes > 1024 * 1024;
        if (large)
            answerBytes = std::min(answerBytes, answerBytes * mib / 64);
        const int answers = int(mib * 1024 * 1024 / answerBytes);
        const qint64 bound = std::min<qint64>(64 * 1024 * 1024, large ? 2 * answerBytes : mib * 1024 * 1024 * 3 / 4);
        FakeAgent agent;
        qint64 handedOn = 0;
        agent.peer.routePrefix("GET", QStringLiteral("/file/"),
            [&handedOn, answerBytes](HttpRequest request) -> QCoro::Task<HttpResponse> {
                HttpResponse answer;
                answer.headers.append(
                    { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream") });
                answer.bodyStream = net::HttpBodyStream::create(64 * 1024);
                answer.bodyLength = answerBytes;
                new NumberedAnswerBody(
                    answer.bodyStream, request.path.section(QLatin1Char('/'), 2).toInt(), answerBytes, &handedOn);
                co_return answer;
            });
        ThrottledGateway gateway;
        gateway.setRate(1024 * 1024, 2ms);
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.peer.port());
        // Time enough for a loaded machine: no answer may be lost here.
        settings.replayHeadTimeout = 60s;
        settings.replayBodyIdleTimeout = 60s;
        useStreamMarks(settings, mib);
        RemoteDevelopmentTunnelService tunnel(settings);
        awaitTask(tunnel.start(gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
        QVERIFY(gateway.waitForConnection());

        resetHeapPeak();
        const qint64 heapAtStart = liveHeapBytes();
        const auto grown = [heapAtStart] { return heapPeakBytes() - heapAtStart; };
        // Every allocation counts with the sanitizer; without it, what this
        // looks at.
        QTimer sample;
        connect(&sample, &QTimer::timeout, this, [] { heapPeakBytes(); });
        sample.start(5);
        int sent = 0;
        const auto sendNext = [&] {
            gateway.send({ { "type", "http" }, { "id", QString::number(sent) },
                { "path", QStringLiteral("/file/%1").arg(sent) } });
            ++sent;
        };
        QList<bool> arrived(answers, false);
        NumberedReplyCheck check(answerBytes);
        check.onWhole = [&](int id) {
            if (id >= answers || arrived.at(id))
                check.faults.append(QStringLiteral("answer %1 again").arg(id));
            else
                arrived[id] = true;
        };
        gateway.onMessageText = [&](QByteArrayView piece, bool end) {
            check.feed(piece, end);
            heapPeakBytes();
            if (end && sent < answers)
                sendNext();
        };

        // The gateway stops reading while the first requests are answered.
        gateway.setReading(false);
        while (sent < std::min(underWay, answers))
            sendNext();
        QTRY_VERIFY(handedOn > 0);
        int quietChecks = 0;
        qint64 lastHandedOn = -1;
        QTimer quiet;
        connect(&quiet, &QTimer::timeout, this, [&] {
            quietChecks = handedOn == lastHandedOn ? quietChecks + 1 : 0;
            lastHandedOn = handedOn;
        });
        quiet.start(50);
        QVERIFY(waitUntil([&] { return quietChecks >= 6; }, 120s));
        quiet.stop();
        const qint64 heldPeak = grown();
        QVERIFY2(heldPeak < bound, QByteArray::number(heldPeak).constData());

        gateway.setReading(true);
        QVERIFY2(waitUntil([&] { return check.messages >= answers || !check.faults.isEmpty(); },
                     std::max<std::chrono::seconds>(60s, mib * 2s)),
            qPrintable(QStringLiteral("%1 of %2 answers arrived").arg(check.messages).arg(answers)));
        sample.stop();
        QVERIFY2(check.faults.isEmpty(), qPrintable(check.faults.join(QStringLiteral("; "))));
        QCOMPARE(check.messages, answers);
        QVERIFY(!arrived.contains(false));
        QVERIFY2(grown() < bound, QByteArray::number(grown()).constData());
        qDebug("%lld MiB in %d answers of %.1f MiB through the tunnel; the heap grew by %.1f MiB while the gateway "
               "did not read, by %.1f MiB at most",
            static_cast<long long>(mib), answers, double(answerBytes) / (1024 * 1024), double(heldPeak) / (1024 * 1024),
            double(grown()) / (1024 * 1024));
    }

    // Many requests under way at once through a gateway that stops reading:
    // hundreds of replayed answers, or tens of WebSocket streams, each through
    // the agent's proxy to code-server's stand-in (the app's own path, so
    // that what the proxy holds for each counts too). What each of them holds
    // while the gateway does not read must not add up with their number: the
    // heap stays within 64 MiB of its start, and once the gateway reads again
    // every answer and every stream arrives whole, its pieces in order.
    void aSlowGatewayHoldsManyRequestsBack_data()
    {
        QTest::addColumn<bool>("streams");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("bytes"); // of each answer or stream
        QTest::newRow("256 × 1 MiB at once") << false << 256 << qint64(1024 * 1024);
        QTest::newRow("512 × 512 KiB at once") << false << 512 << qint64(512 * 1024);
        QTest::newRow("64 streams × 4 MiB") << true << 64 << qint64(4 * 1024 * 1024);
    }
    void aSlowGatewayHoldsManyRequestsBack()
    {
        QFETCH(bool, streams);
        QFETCH(int, count);
        QFETCH(qint64, bytes);
        constexpr qint64 bound = 64 * 1024 * 1024;
        constexpr qint64 piece = 32 * 1024;

        // code-server runs in a process of its own: its stand-in here keeps
        // little unsent, so that what is measured is the app's.
        FakeAgent codeServer;
        codeServer.standInRoom = 64 * 1024;
        qint64 handedOn = 0;
        codeServer.peer.routePrefix(
            "GET", QStringLiteral("/file/"), [&handedOn, bytes](HttpRequest request) -> QCoro::Task<HttpResponse> {
                HttpResponse answer;
                answer.bodyStream = net::HttpBodyStream::create(64 * 1024);
                answer.bodyLength = bytes;
                new NumberedAnswerBody(
                    answer.bodyStream, request.path.section(QLatin1Char('/'), 2).toInt(), bytes, &handedOn);
                co_return answer;
            });
        core::ServiceRegistry registry;
        remote::WorkspaceAgentCodeServerProxy proxy({}, &registry);
        remote::CodeServerInstance instance;
        instance.projectId = QStringLiteral("p-1");
        instance.projectSlug = QStringLiteral("shop");
        instance.upstreamPort = codeServer.peer.port();
        instance.status = remote::CodeServerInstance::running;
        const QString prefix = QStringLiteral("/project/shop/");
        net::HttpServer agent(
            [&](HttpRequest request) { return proxy.handle(instance, prefix, std::move(request), true); });
        agent.setLimits(remote::WorkspaceAgentCodeServerProxy::serverLimits());
        agent.setUpgradeHandler([&](const HttpRequest& request, QTcpSocket* socket) {
            proxy.handleUpgrade(instance, prefix, request, socket, true);
        });
        QVERIFY(agent.listen(QHostAddress::LocalHost));

        ThrottledGateway gateway;
        gateway.setRate(1024 * 1024, 2ms);
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.serverPort());
        // Time enough for a loaded machine: no answer may be lost here.
        settings.replayHeadTimeout = 120s;
        settings.replayBodyIdleTimeout = 120s;
        settings.localConnectTimeout = 120s;
        RemoteDevelopmentTunnelService tunnel(settings);
        awaitTask(tunnel.start(gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
        QVERIFY(gateway.waitForConnection());
        const auto streamId = [](int index) { return QStringLiteral("s%1").arg(index); };
        if (streams) {
            for (int i = 0; i < count; ++i)
                gateway.send({ { "type", "ws_connect" }, { "id", streamId(i) }, { "path", prefix + "ws" } });
            for (int i = 0; i < count; ++i)
                QVERIFY2(!gateway.waitForMessage(QStringLiteral("ws_open"), streamId(i), 30000).isEmpty(),
                    qPrintable(
                        QJsonDocument(gateway.waitForMessage(QStringLiteral("ws_close"), streamId(i), 100)).toJson()));
        }

        // What arrives, checked as the gateway reads it.
        int done = 0;
        QStringList faults;
        NumberedReplyCheck check(bytes);
        QList<bool> arrived(count, false);
        check.onWhole = [&](int id) {
            if (id >= count || arrived.at(id))
                check.faults.append(QStringLiteral("answer %1 again").arg(id));
            else
                arrived[id] = true;
        };
        QHash<QString, qint64> nextOfStream;
        if (streams) {
            gateway.onMessage = [&](const QJsonObject& message) {
                if (message.value("type").toString() != QLatin1String("ws_frame"))
                    return;
                const QString id = message.value("id").toString();
                const QByteArray payload = unbase64(message.value("payload"));
                qint64& next = nextOfStream[id];
                if (payload.size() != piece || qFromBigEndian<qint64>(payload.constData()) != next
                    || payload.back() != char('a' + next % 26))
                    faults.append(QStringLiteral("stream %1: piece %2 is not in its place").arg(id).arg(next));
                if (++next * piece == bytes)
                    ++done;
                heapPeakBytes();
            };
        } else {
            gateway.onMessageText = [&](QByteArrayView text, bool end) {
                check.feed(text, end);
                done = check.messages;
                heapPeakBytes();
            };
        }

        resetHeapPeak();
        const qint64 heapAtStart = liveHeapBytes();
        const auto grown = [heapAtStart] { return heapPeakBytes() - heapAtStart; };
        // Every allocation counts with the sanitizer; without it, what this
        // looks at.
        QTimer sample;
        connect(&sample, &QTimer::timeout, this, [] { heapPeakBytes(); });
        sample.start(5);

        // The gateway stops reading, then asks for everything at once.
        gateway.setReading(false);
        for (int i = 0; i < count; ++i) {
            if (streams)
                gateway.send({ { "type", "ws_frame" }, { "id", streamId(i) }, { "opcode", "text" },
                    { "payload", base64(QStringLiteral("stream %1 %2").arg(bytes).arg(piece).toUtf8()) } });
            else
                gateway.send({ { "type", "http" }, { "id", QString::number(i) },
                    { "path", prefix + QStringLiteral("file/%1").arg(i) } });
        }
        // The stall lasts until code-server's stand-in is held back (nothing
        // more taken from it for a few checks in a row).
        const auto progress = [&] { return streams ? codeServer.streamed : handedOn; };
        QTRY_VERIFY(progress() > 0);
        int quietChecks = 0;
        qint64 lastProgress = -1;
        QTimer quiet;
        connect(&quiet, &QTimer::timeout, this, [&] {
            quietChecks = progress() == lastProgress ? quietChecks + 1 : 0;
            lastProgress = progress();
        });
        quiet.start(50);
        QVERIFY(waitUntil([&] { return quietChecks >= 6 || progress() >= count * bytes; }, 120s));
        quiet.stop();
        const qint64 heldPeak = grown();
        const qint64 heldAt = progress();
        qDebug("DEBUG held %lld at %lld", (long long)heldPeak, (long long)heldAt);
        QVERIFY2(heldPeak < bound, QByteArray::number(heldPeak).constData());

        gateway.setReading(true);
        QVERIFY2(waitUntil([&] { return done >= count || !faults.isEmpty() || !check.faults.isEmpty(); }, 300s),
            qPrintable(QStringLiteral("%1 of %2 arrived").arg(done).arg(count)));
        sample.stop();
        faults += check.faults;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join(QStringLiteral("; "))));
        QCOMPARE(done, count);
        QVERIFY(streams || !arrived.contains(false));
        QVERIFY2(grown() < bound, QByteArray::number(grown()).constData());
        qDebug("%d %s of %.1f MiB through the tunnel: held after %.1f MiB, the heap grew by %.1f MiB while the "
               "gateway did not read, by %.1f MiB at most",
            count, streams ? "streams" : "answers", double(bytes) / (1024 * 1024), double(heldAt) / (1024 * 1024),
            double(heldPeak) / (1024 * 1024), double(grown()) / (1024 * 1024));
    }

    // A large message from the gateway, an upload of 30 MiB (one "http"
    // message of 40 MiB), costs a few times its size and only while it is
    // handled: the heap's peak stays below three times the message, the
    // agent gets the upload whole, and once its answer is back the heap is
    // where it was before. The gateway writes the message as its socket
    // takes it, so that what is measured is the app's.
    void aLargeMessageCostsAFewTimesItsSize()
    {
        constexpr qint64 uploadBytes = 30 * 1024 * 1024; // a multiple of 3: no padding
        const auto uploadPiece = [](qint64 offset, qint64 length) {
            QByteArray bytes(length, Qt::Uninitialized);
            for (qint64 i = 0; i < length; ++i)
                bytes[i] = char(((offset + i) * 7 + (offset + i) / 4096) & 0xFF);
            return bytes;
        };
        QCryptographicHash expected(QCryptographicHash::Sha256);
        for (qint64 at = 0; at < uploadBytes; at += 1024 * 1024)
            expected.addData(uploadPiece(at, std::min<qint64>(1024 * 1024, uploadBytes - at)));

        FakeAgent agent;
        net::HttpServer::Limits limits = agent.peer.server().limits();
        limits.maxBodyBytes = 64 * 1024 * 1024;
        agent.peer.server().setLimits(limits);
        agent.peer.route("POST", QStringLiteral("/upload"), [](HttpRequest request) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse::text(
                200, QString::fromLatin1(QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex()));
        });
        ThrottledGateway gateway;
        gateway.setRate(1024 * 1024, 2ms);
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.peer.port());
        settings.replayHeadTimeout = 120s;
        settings.replayBodyIdleTimeout = 120s;
        RemoteDevelopmentTunnelService tunnel(settings);
        awaitTask(tunnel.start(gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
        QVERIFY(gateway.waitForConnection());

        // The message's text: its head, the upload's Base64, its end.
        const QByteArray head("{\"type\":\"http\",\"id\":\"up\",\"method\":\"POST\",\"path\":\"/upload\",\"body\":\"");
        const QByteArray tail("\"}");
        const qint64 base64Bytes = uploadBytes / 3 * 4;
        const qint64 messageBytes = head.size() + base64Bytes + tail.size();
        const auto textPiece = [&](qint64 offset, qint64 length) {
            QByteArray text;
            const qint64 end = offset + length;
            if (offset < head.size())
                text += head.mid(offset, std::min<qint64>(end, head.size()) - offset);
            const qint64 from = std::max<qint64>(offset, head.size()) - head.size();
            const qint64 to = std::min<qint64>(end - head.size(), base64Bytes);
            if (from < to) {
                const qint64 group = from / 4;
                const QByteArray bytes = uploadPiece(group * 3, ((to + 3) / 4 - group) * 3);
                text += bytes.toBase64().mid(from - group * 4, to - from);
            }
            if (end > head.size() + base64Bytes)
                text += tail.mid(std::max<qint64>(offset - head.size() - base64Bytes, 0),
                    end - std::max<qint64>(offset, head.size() + base64Bytes));
            return text;
        };

        resetHeapPeak();
        const qint64 heapAtStart = liveHeapBytes();
        QTimer sample;
        connect(&sample, &QTimer::timeout, this, [] { heapPeakBytes(); });
        sample.start(5);
        gateway.sendLargeText(messageBytes, textPiece);
        const QJsonObject reply = gateway.waitForMessage(QStringLiteral("http_response"), QStringLiteral("up"), 120000);
        sample.stop();
        const qint64 peak = heapPeakBytes() - heapAtStart;
        QCOMPARE(reply.value("status").toInt(), 200);
        QCOMPARE(unbase64(reply.value("body")), expected.result().toHex());
        QVERIFY2(peak < 3 * messageBytes, QByteArray::number(peak).constData());
        // What the agent's stand-in recorded goes; what the app kept stays.
        agent.peer.clearRequests();
        const auto left = [heapAtStart] { return liveHeapBytes() - heapAtStart; };
        waitUntil([&] { return left() < messageBytes / 10; }, 5s);
        QVERIFY2(left() < messageBytes / 10, QByteArray::number(left()).constData());
        qDebug("a message of %.1f MiB: the heap grew by %.1f MiB at most and by %.1f MiB for good",
            double(messageBytes) / (1024 * 1024), double(peak) / (1024 * 1024), double(left()) / (1024 * 1024));
    }

    void stopEndsEverything()
    {
        Fixture f;
        QVERIFY(f.start());
        QVERIFY(f.openLocal(QStringLiteral("w1")));
        QTRY_COMPARE(f.agent.openSockets(), 1);
        QSignalSpy changed(f.tunnel.get(), &RemoteDevelopmentTunnelService::changed);
        awaitTask(f.tunnel->stop());
        QCOMPARE(f.tunnel->connectionState(), State::disconnected);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!f.tunnel->isRunningForComputer(QStringLiteral("computer-1")));
        QTRY_COMPARE(f.agent.openSockets(), 0);
        QTRY_VERIFY(!f.gateway.connection());
        QTest::qWait(100);
        QCOMPARE(f.gateway.upgrades().size(), 1);
        QVERIFY(f.gateway.messagesOfType(QStringLiteral("ws_close")).isEmpty());
        awaitTask(f.tunnel->stop());
        QCOMPARE(changed.size(), 1);
    }
};

CORVANE_TEST_MAIN(TestRemoteDevelopmentTunnel)

#include "tst_remote_development_tunnel.moc"
