// The gateway tunnel: its connect, reconnects and close handshake, the
// messages it replays against the agent and the WebSockets it carries. Its
// memory under a slow gateway and under large messages is in
// tst_tunnel_memory.

#include "fakes/gateway/fake_gateway.h"
#include "fakes/gateway/throttled_gateway.h"
#include "fakes/http/answer_gate.h"
#include "fakes/http/endless_body.h"
#include "fakes/http/fake_http_peer.h"
#include "remote/tunnel_test_peers.h"
#include "support/await_task.h"
#include "support/refusing_port.h"
#include "support/test_environment.h"
#include "support/wait_until.h"

#include "core/qb_logger.h"
#include "core/service_registry.h"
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

// Runs the tunnel service between a fake gateway and a fake agent: a test sends messages as the
// gateway, the tunnel carries them to the agent, and what comes back is read at the gateway. Qt
// Test calls init, a test slot with one row of its _data slot if it has one, then cleanup, so a
// row starts with empty records. The log is the second thing observed: the sink fills m_records,
// and logged and scheduledDelays read from it what the tunnel decided. What should happen is
// polled for with QTRY macros or waitForMessage; what must not happen gets a short fixed wait and
// then a count.
class TestRemoteDevelopmentTunnel : public QObject {
    Q_OBJECT

    QList<QbLogger::Record> m_records;

    // Matches on the start of the message only and keeps the order of logging, so first() is the
    // earliest line and the size is the number of such events since m_records was last cleared.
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
        // Anchored at the end of the line, so a number within the reason in parentheses is not
        // taken for the delay: "... (connectFailed) in 1s" gives 1. A line that does not end this
        // way would add 0, as the empty capture converts to 0, and so show up in a comparison.
        static const QRegularExpression delay(QStringLiteral(" in (\\d+)s$"));
        QList<int> delays;
        for (const QString& line : logged(QStringLiteral("[RemoteDevTunnel] scheduling reconnect")))
            delays.append(delay.match(line).captured(1).toInt());
        return delays;
    }

    // A running computer tunnel between the fake gateway and the fake agent.
    struct Fixture {
        // A local port of 9400 stands for "no settings given": the settings are then replaced as a
        // whole with the short ones for the fake agent's port. Settings with another port are kept
        // as passed, which is how a test points the tunnel at a port of its own.
        explicit Fixture(RemoteDevelopmentTunnelService::Settings settings = {})
        {
            if (settings.localPort == 9400)
                settings = shortSettings(agent.peer.port());
            tunnel = std::make_unique<RemoteDevelopmentTunnelService>(settings);
        }
        // True once the gateway has its connection. The tunnel's own state may still be connecting
        // at that moment, so a test that depends on State::connected polls for it afterwards.
        bool start()
        {
            awaitTask(tunnel->start(gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
            return gateway.waitForConnection();
        }
        // Opens the local WebSocket of the id through the tunnel.
        bool openLocal(const QString& id, const QString& path = QStringLiteral("/ws"))
        {
            gateway.send({ { "type", "ws_connect" }, { "id", id }, { "path", path } });
            // Waiting for "ws_open" makes sure that the local socket is open on return. A connect
            // that fails is answered with "ws_close" instead, so this gives false once the wait
            // runs out.
            return !gateway.waitForMessage(QStringLiteral("ws_open"), id).isEmpty();
        }
        // Members are destroyed in reverse order: the tunnel goes first, while the gateway and the
        // agent it is connected to still exist. Keep it declared last.
        FakeAgent agent;
        FakeGateway gateway;
        std::unique_ptr<RemoteDevelopmentTunnelService> tunnel;
    };

private Q_SLOTS:
    void init()
    {
        m_records.clear();
        // The sink captures this and appends to m_records, so it has to be taken out again before
        // the test object goes; cleanup does so.
        QbLogger::setSinkForTesting([this](const QbLogger::Record& record) { m_records.append(record); });
    }
    // Checks after a test that the token did not reach the log. The test's local fixture is
    // already destroyed by now, so lines logged while the tunnel was torn down are covered too. A
    // test that clears m_records midway takes the earlier lines out of this check.
    void cleanup()
    {
        // Removed before the loop, so that no new record is appended to the list while it is read.
        QbLogger::setSinkForTesting({});
        for (const QbLogger::Record& record : m_records)
            QVERIFY2(!record.message.contains(kTunnelTestToken), qPrintable(record.message));
    }

    // The two kinds of tunnel differ in the query parameter and in the header that carries the
    // token. The id "c 1/2" must arrive percent-encoded, the space as %20 and the slash as %2F; a
    // bare slash or space would change the request target.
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
        // Notes the state at the moment of the signal. The exact list compared below therefore
        // also shows that the signal does not come twice for one state.
        connect(f.tunnel.get(), &RemoteDevelopmentTunnelService::changed, this,
            [&] { states.append(f.tunnel->connectionState()); });
        // The scheme's case does not matter.
        const QString backend = f.gateway.baseUrl().replace(QStringLiteral("http://"), QStringLiteral("HTTP://"));
        // The arguments are padded with spaces: the token and the id for a workspace, the address
        // and the id for a computer. The checks below expect the trimmed values, in the request
        // target, in the header and in the log.
        if (workspace)
            awaitTask(f.tunnel->startForWorkspace(
                QStringLiteral(" %1 ").arg(kTunnelTestToken), backend, QStringLiteral(" c 1/2 ")));
        else
            awaitTask(f.tunnel->start(backend + QLatin1Char(' '), registration(QStringLiteral(" c 1/2 "))));
        QVERIFY(f.gateway.waitForConnection());
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);

        QCOMPARE(states, (QList<State> { State::connecting, State::connected }));
        QCOMPARE(f.gateway.upgrades().size(), 1);
        const HttpRequest upgrade = f.gateway.upgrades().at(0);
        // Compares with the "target" column of the current row, so this column needs no QFETCH.
        QTEST(upgrade.target, "target");
        QCOMPARE(upgrade.header(header), kTunnelTestToken.toUtf8());
        QFETCH(QByteArray, otherHeader);
        // Only the header of the tunnel's own kind may be there: a computer tunnel sends no
        // workspace header and the other way round.
        QVERIFY(upgrade.header(otherHeader).isEmpty());
        QVERIFY(upgrade.header("Sec-WebSocket-Protocol").isEmpty());
        // The queries trim the id as well, hence one padded and one plain id. Both kinds use the
        // same id here, so a computer tunnel must not count as running for the workspace of that
        // id.
        QCOMPARE(f.tunnel->isRunningForWorkspace(QStringLiteral(" c 1/2 ")), workspace);
        QCOMPARE(f.tunnel->isRunningForComputer(QStringLiteral("c 1/2")), !workspace);
        QCOMPARE(logged(QStringLiteral("[RemoteDevTunnel] connected for")),
            QStringList { QStringLiteral("[RemoteDevTunnel] connected for c 1/2") });
        QCOMPARE(remote::connectionStateText(f.tunnel->connectionState()),
            QStringLiteral("RemoteDevelopmentTunnelConnectionState.connected"));
    }

    // A start with the same address, id and token leaves the running connection alone; a start
    // with another token replaces it, as the gateway sees the token only in the upgrade request.
    void aRepeatedStartKeepsTheConnection()
    {
        Fixture f;
        QVERIFY(f.start());
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);
        // Differs from the first start only in the spaces around the id, which do not count as a
        // change.
        awaitTask(f.tunnel->start(f.gateway.baseUrl(), registration(QStringLiteral(" computer-1 "))));
        // A second upgrade would need a moment to arrive; without the wait the count could be read
        // before it.
        QTest::qWait(50);
        QCOMPARE(f.gateway.upgrades().size(), 1);

        awaitTask(f.tunnel->start(
            f.gateway.baseUrl(), registration(QStringLiteral("computer-1"), QStringLiteral("new-token"))));
        // Waits for the second connection; the upgrade at index 1 is read only after it is there.
        QVERIFY(f.gateway.waitForConnection());
        QCOMPARE(f.gateway.upgrades().size(), 2);
        QCOMPARE(f.gateway.upgrades().at(1).header("X-Computer-Agent-Token"), QByteArray("new-token"));
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);
    }

    // The delay doubles with each failed connect, 1, 2, 4, 8, 16, and is then held at 30 where
    // doubling would give 32. Only a connect that succeeds takes it back to 1.
    void backsOffUntilAConnectSucceeds()
    {
        Fixture f;
        f.gateway.setRefusing(true);
        awaitTask(f.tunnel->start(f.gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
        // At least seven, not exactly seven: the tunnel goes on retrying, and an eighth line may
        // be logged between two polls. The comparison takes the first seven for the same reason.
        QTRY_VERIFY_WITH_TIMEOUT(scheduledDelays().size() >= 7, corvane::testing::conditionWaitMs);
        QCOMPARE(scheduledDelays().mid(0, 7), (QList<int> { 1, 2, 4, 8, 16, 30, 30 }));
        QCOMPARE(f.tunnel->connectionState(), State::reconnecting);
        // The word in parentheses names what led to the reconnect: connectFailed for an attempt
        // that did not get through, onError for a connection that broke off, onDone with a code
        // for one that was closed.
        QVERIFY(logged(QStringLiteral("[RemoteDevTunnel] scheduling reconnect"))
                    .first()
                    .startsWith(QStringLiteral("[RemoteDevTunnel] scheduling reconnect (connectFailed) in 1s")));
        QVERIFY(!logged(QStringLiteral("[RemoteDevTunnel] connect failed")).isEmpty());

        // Nothing restarts the tunnel here; the retry that is already scheduled is the one that
        // gets through.
        f.gateway.setRefusing(false);
        QVERIFY(f.gateway.waitForConnection());
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);
        // Cleared only once the tunnel is connected, so that the lines of the failed attempts are
        // gone and the next delay stands alone in the list.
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

    // Either sign of a replacement is enough: close code 4000 without a reason, or a reason with
    // the word "replaced" in any case. The second row uses the ordinary code 1000, so there the
    // reason alone decides.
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
    // A connection closed because a newer one took its place waits 15 s instead of 1 s.
    void waitsLongerWhenReplaced()
    {
        QFETCH(int, code);
        QFETCH(QString, reason);
        Fixture f;
        QVERIFY(f.start());
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);
        // Refuse before closing: the reconnect after the 15 s then fails and logs the second delay
        // that the end of the test looks at. Were the gateway to accept it, there would be no
        // second line.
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
        // Had the replacement counted as a step of the back-off, the second delay would be 2
        // instead of 1.
        QCOMPARE(scheduledDelays().mid(0, 2), (QList<int> { 15, 1 }));
    }

    // A gateway that takes the connection and never answers the handshake:
    // the connect fails after its time limit and is retried.
    void aSilentGatewayCountsAsAFailedConnect()
    {
        QTcpServer silent;
        // The system completes the TCP connection for a listening socket, so the connect itself
        // succeeds and only the answer to the upgrade request is missing. That sets this apart
        // from a refused connection, which fails at once.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        FakeAgent agent;
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.peer.port());
        // Appears in the log line below in seconds: 200 ms reads as "0.2 s".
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
        // Builds a close frame as a server sends it: the code as two bytes in network order, then
        // the reason, unmasked. Code 1005 becomes the bytes 03 ED.
        const auto close = [](quint16 code, const QByteArray& reason = {}) {
            char bytes[2];
            qToBigEndian<quint16>(code, bytes);
            return F::encode(F::close, QByteArray(bytes, 2) + reason, false);
        };
        // C0 AE is an overlong form of ".", which UTF-8 does not allow. A lenient decoder would
        // accept it, so this row needs a strict one.
        QTest::newRow("text that is not UTF-8")
            << F::encode(F::text, "\xC0\xAE", false) << QByteArray() << 1007 << QStringLiteral("UTF-8");
        // The first byte C1 is the final bit 80, the first reserved bit 40 and the opcode 1 for
        // text; then come the length 1 and the payload "x". The length is given to QByteArray
        // explicitly. Without an agreed extension the reserved bits must be zero.
        QTest::newRow("reserved bits") << QByteArray("\xC1\x01x", 3) << QByteArray() << 1002
                                       << QStringLiteral("reserved bits");
        // Only a client masks its frames; a masked frame from the server side is a protocol error,
        // even though its content "{}" would be readable.
        QTest::newRow("masked frame from the gateway")
            << F::encode(F::text, "{}", true) << QByteArray() << 1002 << QStringLiteral("masked");
        // The test sets the largest message to 1024 bytes; this single frame holds 2048.
        QTest::newRow("a frame beyond the largest message") << F::encode(F::text, QByteArray(2048, ' '),
            false) << QByteArray() << 1009 << QStringLiteral("larger than 1024 bytes");
        // Each fragment of 600 bytes is within the limit and only their sum, 1200, is beyond it,
        // so the size has to be counted over the whole message and not per frame.
        QTest::newRow("fragments beyond the largest message")
            << (F::encode(F::text, QByteArray(600, ' '), false, false)
                   + F::encode(F::continuation, QByteArray(600, ' '), false))
            << QByteArray() << 1009 << QStringLiteral("larger than 1024 bytes");
        // A close frame has either no payload or at least the two bytes of a code; a single byte
        // is neither.
        QTest::newRow("a close frame of one byte")
            << F::encode(F::close, "\x03", false) << QByteArray() << 1002 << QStringLiteral("close frame");
        // 1005 means "no code was given" and is for local use only; it must not stand in a frame.
        QTest::newRow("close code 1005") << close(1005) << QByteArray() << 1002 << QStringLiteral("close code");
        // Close codes end at 4999, so this one is out of range.
        QTest::newRow("close code 5000") << close(5000) << QByteArray() << 1002 << QStringLiteral("close code");
        // The code is valid and only the reason is broken, hence 1007 and not 1002. Code 4000 and
        // the word "replaced" would mean a wait of 15 s after a proper close; here the delay is
        // still 1, as the connection counts as failed.
        QTest::newRow("close reason that is not UTF-8")
            << close(4000, "replaced \xC0\xAE") << QByteArray() << 1007 << QStringLiteral("UTF-8");
        // The frame behind the refused handshake is a ping that an open tunnel would answer. That
        // no "pong" comes shows that the tunnel did not read on.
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
        // The limit that the rows of 2048 and of 600 + 600 bytes exceed and that their expected
        // log text names.
        settings.maxMessageBytes = 1024;
        // No reconnect while the test looks at the first connection.
        settings.second = 600s;
        RemoteDevelopmentTunnelService tunnel(settings);
        awaitTask(tunnel.start(gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
        QVERIFY(gateway.waitForConnection());
        // Written to the connection as raw bytes, since a proper WebSocket server would not
        // produce most of these frames.
        gateway.sendRaw(frames);
        QTRY_VERIFY(gateway.isDisconnected());
        QTRY_COMPARE(tunnel.connectionState(), State::reconnecting);
        // The handshake was refused, so there is no WebSocket and no close frame to look at; the
        // failure is logged as a failed connect, not as a failed tunnel.
        if (code == 0) {
            QVERIFY(logged(QStringLiteral("[RemoteDevTunnel] connected for")).isEmpty());
            const QStringList failed = logged(QStringLiteral("[RemoteDevTunnel] connect failed: "));
            QCOMPARE(failed.size(), 1);
            QVERIFY2(failed.first().contains(why), qPrintable(failed.first()));
            // Gives an unwanted answer 200 ms to arrive; the expected result is that the wait ends
            // with nothing.
            QVERIFY(gateway.waitForMessage(QStringLiteral("pong"), {}, 200).isEmpty());
            return;
        }
        QVERIFY(gateway.closeReceived());
        const QByteArray payload = *gateway.closeReceived();
        // A payload too short to hold a code counts as -1, which no row expects, so an empty close
        // frame fails the comparison instead of being read past its end.
        QCOMPARE(payload.size() >= 2 ? int(qFromBigEndian<quint16>(payload.constData())) : -1, code);
        const QStringList failed = logged(QStringLiteral("[RemoteDevTunnel] tunnel failed: "));
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains(why), qPrintable(failed.first()));
        // The logged figure counts in units of settings.second: it is 1 here although the unit was
        // set to 600 s, which is what keeps the retry away during the test.
        QCOMPARE(scheduledDelays(), QList<int> { 1 });
    }

    // Compares the whole text, so a "pong" with additional members would fail, as would a second
    // message.
    void answersPing()
    {
        Fixture f;
        QVERIFY(f.start());
        f.gateway.send({ { "type", "ping" } });
        QVERIFY(!f.gateway.waitForMessage(QStringLiteral("pong")).isEmpty());
        QCOMPARE(f.gateway.receivedTexts(), QStringList { QStringLiteral("{\"type\":\"pong\"}") });
    }

    // Follows one request to the agent and its answer back, and checks which headers are passed
    // on, replaced or dropped in either direction.
    void replaysHttpRequests()
    {
        Fixture f;
        // Two cookies and a content encoding are added to see what the tunnel makes of them; the
        // body itself is plain text in spite of the "gzip".
        f.agent.peer.route("POST", QStringLiteral("/api/items"), [](HttpRequest request) -> QCoro::Task<HttpResponse> {
            HttpResponse answer = HttpResponse::text(201, QStringLiteral("got ") + QString::fromUtf8(request.body));
            answer.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("a=1")));
            answer.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("b=2")));
            answer.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
            co_return answer;
        });
        QVERIFY(f.start());
        // The method is in lower case and must arrive as "POST"; the "%20" in the query must
        // arrive as written, neither decoded nor encoded again. "Content-Length" is 99 for a body
        // of 5 bytes, so passing it on would leave the agent waiting for 94 more.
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
        // Replaced by the agent's own address, so the host named by the message does not reach it.
        QCOMPARE(seen.header("host"), "127.0.0.1:" + QByteArray::number(f.agent.peer.port()));
        // The "gzip" of the message gives way to "identity", which asks the agent for an answer
        // without compression.
        QCOMPARE(seen.header("accept-encoding"), QByteArray("identity"));
        QCOMPARE(seen.header("x-custom"), QByteArray("a"));
        // The value is the JSON number 5 in the message and is sent as text.
        QCOMPARE(seen.header("x-number"), QByteArray("5"));
        QCOMPARE(seen.header("x-forwarded-proto"), QByteArray("https"));
        // The length of the decoded body "hello", not the 99 of the message.
        QCOMPARE(seen.header("content-length"), QByteArray("5"));
        // Of the forwarding headers only the protocol passes. The other headers here describe the
        // gateway's own connection or host and not the one that the tunnel opens to the agent.
        for (const char* dropped : { "x-forwarded-host", "sec-websocket-key", "forwarded", "connection" })
            QVERIFY2(seen.header(dropped).isEmpty(), dropped);

        QCOMPARE(reply.value("status").toInt(), 201);
        QCOMPARE(unbase64(reply.value("body")), QByteArray("got hello"));
        QCOMPARE(reply.value("end"), QJsonValue(true));
        const QJsonObject headers = reply.value("headers").toObject();
        // A JSON object holds one value per name, so the two "Set-Cookie" headers come back joined
        // with a comma, and the names are in lower case.
        QCOMPARE(headers.value("set-cookie").toString(), QStringLiteral("a=1, b=2"));
        QCOMPARE(headers.value("content-type").toString(), QStringLiteral("text/plain; charset=utf-8"));
        // Length, encoding and connection belong to the transfer between agent and tunnel, which
        // ends here; the body goes on as Base64 in a message.
        QVERIFY(!headers.contains("content-length"));
        QVERIFY(!headers.contains("content-encoding"));
        QVERIFY(!headers.contains("connection"));
        // The keys stand in the gateway's order.
        QVERIFY(f.gateway.receivedTexts().constLast().startsWith(
            QStringLiteral("{\"type\":\"http_response\",\"id\":\"r1\",\"status\":201,\"headers\":{")));
        // The raw text is compared because QJsonObject sorts its keys when it parses: the order
        // sent could not be seen in the parsed reply.
        QVERIFY(f.gateway.receivedTexts().constLast().endsWith(QStringLiteral(",\"end\":true}")));
    }

    // "body" is the answer that the gateway gets and "sentBody" what reached the agent. The echo
    // route answers with the method, a space and the body, so "GET " stands for a request without
    // a body.
    void replaysWhatTheAgentAnswers_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("sentBody");
        // No method is given either, so this row also shows that the default is GET.
        QTest::newRow("GET with a body sends none")
            << QJsonObject { { "type", "http" }, { "id", "x" }, { "path", "/echo" }, { "body", base64("ignored") } }
            << 200 << QByteArray("GET ") << QByteArray();
        QTest::newRow("POST with an empty body sends none") << QJsonObject { { "type", "http" }, { "id", "x" },
            { "method", "POST" }, { "path", "/echo" }, { "body", "" } }
                                                            << 200 << QByteArray("POST ") << QByteArray();
        // Neither method nor path is given. The peer has no matching route and its 404 comes back
        // as an ordinary answer, not as a 502.
        QTest::newRow("defaults") << QJsonObject { { "type", "http" }, { "id", "x" } } << 404 << QByteArray("Not Found")
                                  << QByteArray();
        // The tunnel hands the redirect to the gateway with its "Location" and does not request
        // the other address itself.
        QTest::newRow("redirect not followed")
            << QJsonObject { { "type", "http" }, { "id", "x" }, { "path", "/moved" } } << 302 << QByteArray()
            << QByteArray();
        QTest::newRow("another host in the path")
            << QJsonObject { { "type", "http" }, { "id", "x" }, { "path", "@evil.test/x" } } << 502
            << QByteArray("The path must begin with \"/\".") << QByteArray();
        // The line break would end the header and let "X-Injected" begin as a header of its own,
        // so the request is refused before anything is sent.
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
        // Only this row waits for the time limit, so only it gets the short one of 300 ms, which
        // its expected text names. The tunnel is replaced before it is started.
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
        // The handler waits on the gate by reference and answers only once the gate is opened,
        // which is after the tunnel has given up.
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
        // The body that arrived is compared only where the echo route answered; after a refused
        // path or header there is no last request to look at.
        if (reply.value("status").toInt() == 200)
            QCOMPARE(f.agent.peer.lastRequest().body, sentBody);
        // A 502 is made by the tunnel itself, with a plain text content type as its only header.
        // For a refused path or header the agent must not have seen a request at all; for the
        // silent agent it has seen one.
        if (reply.value("status").toInt() == 502) {
            QCOMPARE(reply.value("headers").toObject(), (QJsonObject { { "content-type", "text/plain" } }));
            if (body.startsWith("The path") || body.startsWith("Invalid"))
                QCOMPARE(f.agent.peer.requestCount(), 0);
        }
        if (reply.value("status").toInt() == 302)
            QCOMPARE(reply.value("headers").toObject().value("location").toString(),
                QStringLiteral("http://elsewhere.test/"));
        // The gate is local and is destroyed before the fixture. Opening it and letting the event
        // loop run ends a handler that still waits on it, which would otherwise hold a dangling
        // reference. For the other rows nobody waits and this does nothing.
        gate.open();
        QTest::qWait(30);
    }

    void aRefusedReplayGets502()
    {
        const RefusingPort refusing;
        // Settings with a port of their own pass the fixture's check for 9400 and are kept, so the
        // tunnel replays against the refusing port and not against the fake agent.
        Fixture f(shortSettings(refusing.port()));
        QVERIFY(f.start());
        f.gateway.send({ { "type", "http" }, { "id", "r1" }, { "path", "/" } });
        const QJsonObject reply = f.gateway.waitForMessage(QStringLiteral("http_response"), QStringLiteral("r1"));
        QCOMPARE(reply.value("status").toInt(), 502);
        // The gateway gets the plain reason as the body, without the address that refused.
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
        // The requests take one hop more than in the other tests: gateway, tunnel, the agent's
        // proxy, code-server. The proxy takes "/project/shop" off the path, so
        // "/project/shop/endless" arrives as "/endless".
        ProxiedAgent agent(codeServer.port());
        QVERIFY(agent.listen());
        FakeGateway gateway;
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.port());
        // 1 MiB, the 1048576 bytes of the expected text.
        settings.maxReplayBodyBytes = 1024 * 1024;
        RemoteDevelopmentTunnelService tunnel(settings);
        awaitTask(tunnel.start(gateway.baseUrl(), registration(QStringLiteral("computer-1"))));
        QVERIFY(gateway.waitForConnection());

        for (int round = 0; round < 4; ++round) {
            // A new body for each round, so that isCancelled tells of this round only. The handler
            // holds a share of it, which keeps it alive while the answer is still being sent.
            const auto endless = std::make_shared<EndlessBody>();
            codeServer.route("GET", QStringLiteral("/endless"),
                [endless](HttpRequest) -> QCoro::Task<HttpResponse> { co_return endless->answer(); });
            const QString id = QString::number(round);
            gateway.send({ { "type", "http" }, { "id", id }, { "path", "/project/shop/endless" } });
            const QJsonObject reply = gateway.waitForMessage(QStringLiteral("http_response"), id, 60000);
            QCOMPARE(reply.value("status").toInt(), 502);
            QCOMPARE(unbase64(reply.value("body")), QByteArray("The answer is larger than 1048576 bytes."));
            // Polled, as the cut has to travel from the tunnel through the proxy to code-server
            // after the 502 was already delivered.
            QTRY_VERIFY(endless->isCancelled());
        }
        // An ordinary request after the four cuts shows that the proxy and the tunnel still work
        // and that the limit applies to one answer, not to their sum.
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
        // The product with 31 runs through all 256 byte values and then repeats; adding i / 255
        // shifts the pattern as it goes on, so that a lost or swapped block changes the hash.
        for (qsizetype i = 0; i < upload.size(); ++i)
            upload[i] = char((i * 31 + i / 255) & 0xFF);
        // 98304 bytes divide evenly by three and give 131072 characters without padding.
        const QByteArray base64 = upload.toBase64();
        // JSON allows "/" to be written as "\/"; both mean the same character, so the body must
        // come out unchanged.
        QByteArray escaped = base64;
        escaped.replace("/", "\\/");
        // Writes the letter A as its six-character escape, which makes the text longer than the
        // value it stands for: the length in the message says nothing certain about the length of
        // the body.
        QByteArray unicode = base64;
        unicode.replace("A", "\\u0041");
        const auto post = [](const QByteArray& members) {
            return "{\"type\":\"http\",\"id\":\"big\",\"method\":\"POST\",\"path\":\"/hash\"," + members + "}";
        };
        QTest::newRow("plain") << post("\"body\":\"" + base64 + "\"") << true;
        QTest::newRow("escaped slashes") << post("\"body\":\"" + escaped + "\"") << true;
        QTest::newRow("escaped letters") << post("\"body\":\"" + unicode + "\"") << true;
        QTest::newRow("an escaped name") << post("\"\\u0062ody\":\"" + base64 + "\"") << true;
        // The second body is 8 characters, or 6 bytes, shorter, so the hash tells which of the two
        // was used. The one that QJsonDocument gives is the right one.
        QTest::newRow("the body twice") << post(
            "\"body\":\"" + base64 + "\",\"body\":\"" + base64.left(base64.size() - 8) + "\"")
                                        << true;
        // Braces, a bracket and an escaped quote inside a text must not count as structure. The
        // value of "x-b" ends with an escaped backslash, so the quote after it does close the
        // text. The spaces around the colon and after the value are allowed too.
        QTest::newRow("braces and quotes in texts before it")
            << post("\"headers\":{\"x-a\":\"}{\\\"[\",\"x-b\":\"\\\\\"},\"body\" : \"" + base64 + "\" ") << true;
        // Valid JSON, unlike the next two rows, but "!" is not in the Base64 alphabet.
        QTest::newRow("not Base64") << post("\"body\":\"" + base64 + "!\"") << false;
        // JSON requires control characters in a text to be escaped; a bare line break makes the
        // whole message invalid.
        QTest::newRow("a line break in the text") << post("\"body\":\"" + base64 + "\n\"") << false;
        QTest::newRow("an escape that JSON does not have") << post("\"body\":\"\\x" + base64 + "\"") << false;
        // The same text within an array: the value has to be a string itself.
        QTest::newRow("a body of another kind") << post("\"body\":[\"" + base64 + "\"]") << false;
        // The body is complete and correct; the fault, a comma before the closing brace, comes
        // only after it. The message must still be refused as a whole.
        QTest::newRow("not JSON after it") << post("\"body\":\"" + base64 + "\",") << false;
    }
    void readsLargeMessagesOfEveryShape()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, answered);
        Fixture f;
        // Answers with the hash of what arrived, so the reply stays small while a single wrong
        // byte in the body still shows.
        f.agent.peer.route("POST", QStringLiteral("/hash"), [](HttpRequest request) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse::text(
                200, QString::fromLatin1(QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex()));
        });
        QVERIFY(f.start());
        f.gateway.sendText(QString::fromUtf8(text));
        // Sent behind the large message: the "pong" shows that the tunnel still answers after it,
        // for the refused shapes as well.
        f.gateway.send({ { "type", "ping" } });
        QVERIFY(!f.gateway.waitForMessage(QStringLiteral("pong"), {}, 30000).isEmpty());
        if (!answered) {
            QVERIFY(f.gateway.messagesOfType(QStringLiteral("http_response")).isEmpty());
            // Polled, as the line about the refused message may come later than the "pong".
            QTRY_COMPARE(logged(QStringLiteral("[RemoteDevTunnel] message handling failed")).size(), 1);
            return;
        }
        const QJsonObject reply
            = f.gateway.waitForMessage(QStringLiteral("http_response"), QStringLiteral("big"), 30000);
        // The expected body is what Qt's own JSON reading gives for the same text, not the upload
        // from the data function; with the body given twice the two differ.
        const QByteArray body = QByteArray::fromBase64(
            QJsonDocument::fromJson(text).object().value(QStringLiteral("body")).toString().toLatin1());
        // Guards the comparison: were the expected body empty or short, matching hashes would
        // prove nothing about large messages.
        QVERIFY(body.size() > 64 * 1024);
        QCOMPARE(reply.value("status").toInt(), 200);
        QCOMPARE(unbase64(reply.value("body")), QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    }

    // A large WebSocket message from the gateway reaches its local socket
    // whole, text and bytes alike.
    void carriesLargeWebSocketMessages()
    {
        // The fake agent sends back what its WebSocket receives, so the way there and the way back
        // are both covered by comparing the returned payload.
        Fixture f;
        QVERIFY(f.start());
        QVERIFY(f.openLocal(QStringLiteral("w1")));
        QByteArray bytes(200 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 13);
        // Ends with characters of two bytes each in UTF-8, so counting characters instead of bytes
        // would cut the end off.
        const QByteArray text = QByteArray(150 * 1024, 'x') + "grüße";
        // Without an "opcode" the payload is sent as bytes; the next message asks for text.
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w1" }, { "payload", base64(bytes) } });
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w1" }, { "opcode", "text" }, { "payload", base64(text) } });
        // A call takes the next message of this type and id, so the two calls also check the
        // order.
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
        // Sends eight messages that must stay without an answer, then a proper ping; its "pong" is
        // the only message the gateway may get.
        Fixture f;
        QVERIFY(f.start());
        f.gateway.sendText(QStringLiteral("not json"));
        f.gateway.send({ { "type", "http" }, { "id", 7 } });
        f.gateway.send({ { "type", "http" }, { "path", "/" } }); // no id: no answer
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w" }, { "payload", "%%%" } });
        f.gateway.send({ { "type", "http" }, { "id", "b" }, { "method", "POST" }, { "body", "not base64!" } });
        f.gateway.send({ { "type", "unknown" } });
        f.gateway.sendText(QStringLiteral("[1, 2]"));
        // A valid ping, but in a binary message. It is not answered: otherwise there would be two
        // messages and not one.
        f.gateway.sendBinary("{\"type\":\"ping\"}");
        f.gateway.send({ { "type", "ping" } });
        QVERIFY(!f.gateway.waitForMessage(QStringLiteral("pong")).isEmpty());
        // Leaves time for a late answer to one of the earlier messages, which the count would then
        // show.
        QTest::qWait(100);
        QCOMPARE(f.gateway.received().size(), 1);
        // Only three of the eight are logged as failures; the others are passed over without this
        // line.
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
        // The two frames follow at once, without waiting for "ws_open", so they arrive while the
        // local socket may still be connecting and have to be kept until it is open.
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
        // Exact texts, as the order of the keys cannot be seen in a parsed object.
        QVERIFY(f.gateway.receivedTexts().contains(QStringLiteral("{\"type\":\"ws_open\",\"id\":\"w1\"}")));
        QVERIFY(f.gateway.receivedTexts().contains(
            QStringLiteral("{\"type\":\"ws_frame\",\"id\":\"w1\",\"opcode\":\"text\",\"payload\":\"%1\"}")
                .arg(base64("one"))));

        // The upgrade request as the agent saw it: the query and the custom header pass, the host
        // is replaced with the agent's address and the offered subprotocol is dropped.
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
        // Time for an unwanted frame to arrive. The three expected ones are "one", "two" and the
        // last text; an echo of the empty payload would be a fourth.
        QTest::qWait(50);
        QCOMPARE(f.gateway.messagesOfType(QStringLiteral("ws_frame")).size(), 3);
    }

    void closesWebSocketsBothWays()
    {
        Fixture f;
        QVERIFY(f.start());
        QVERIFY(f.openLocal(QStringLiteral("w1")));
        QVERIFY(f.openLocal(QStringLiteral("w2")));
        // Both sockets have to be open at the agent first, or the fall from 2 to 1 below would not
        // show that a socket was closed.
        QTRY_COMPARE(f.agent.openSockets(), 2);

        // The gateway closes w1: the local socket closes and the close is
        // confirmed.
        f.gateway.send({ { "type", "ws_close" }, { "id", "w1" } });
        QTRY_COMPARE(f.agent.openSockets(), 1);
        // Compares the whole object: a close that was asked for or came in the ordinary way has no
        // "reason".
        QCOMPARE(f.gateway.waitForMessage(QStringLiteral("ws_close"), QStringLiteral("w1")),
            (QJsonObject { { "type", "ws_close" }, { "id", "w1" } }));

        // The agent closes w2: one "ws_close" without reason.
        for (const QPointer<QWebSocket>& socket : f.agent.sockets) {
            // The list holds guarded pointers, which are null once a socket is deleted, and may
            // still hold the closed one of w1. Only the socket of w2 is still connected.
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->close();
        }
        QCOMPARE(f.gateway.waitForMessage(QStringLiteral("ws_close"), QStringLiteral("w2")),
            (QJsonObject { { "type", "ws_close" }, { "id", "w2" } }));
        // A second "ws_close" for the same socket would need a moment to arrive; the count of 2
        // allows one for each id.
        QTest::qWait(50);
        QCOMPARE(f.gateway.messagesOfType(QStringLiteral("ws_close")).size(), 2);
    }

    // An empty "reason" means that the text is not compared, only that there is one: for the
    // refused upgrade it is not fixed here.
    void reportsAFailedLocalConnect_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("headers");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused") << "/refused" << QJsonObject() << QString();
        // The same trick with "@" as for HTTP requests, refused with the same text.
        QTest::newRow("another host") << "@evil.test/ws" << QJsonObject()
                                      << QStringLiteral("The path must begin with \"/\".");
        // The text does not name the header here, unlike the one for an HTTP request.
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
        // Checks for the key itself too, as an ordinary close leaves it out altogether.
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
        // The request must be held at the agent before the connection is cut; only then does its
        // answer come while there is no tunnel.
        QTRY_COMPARE(gate.waiting(), 1);
        // From here on the records show only what the loss causes, so exactly one delay can be
        // expected at the end.
        m_records.clear();

        // The reconnect may come while the dropped answer is awaited: the
        // gateway holds it until the answer was dropped.
        const int connections = f.gateway.connectionCount();
        // Set before the cut: the reconnect may follow quickly, and one that got through would
        // give the held answer a tunnel to go to.
        f.gateway.setHolding(true);
        f.gateway.abortConnection();
        QTRY_COMPARE(f.tunnel->connectionState(), State::reconnecting);
        // The local sockets are closed by the tunnel and not by the gateway, which has no
        // connection to ask for it any more.
        QTRY_COMPARE(f.agent.openSockets(), 0);
        // The answer comes only now, after the tunnel was lost, and finds nothing to send it on.
        gate.open();
        QTRY_VERIFY(!logged(QStringLiteral("[RemoteDevTunnel] message dropped")).isEmpty());
        f.gateway.releaseHeld();
        QTRY_VERIFY(f.gateway.connectionCount() > connections);
        QTRY_COMPARE(f.tunnel->connectionState(), State::connected);
        // Two local sockets were closed and one answer was dropped, and still there is a single
        // reconnect, with the first delay.
        QCOMPARE(scheduledDelays(), QList<int> { 1 });
        QVERIFY(logged(QStringLiteral("[RemoteDevTunnel] forcing reconnect")).isEmpty());
        // The dropped answer is not kept and sent later over the new connection.
        QVERIFY(f.gateway.messagesOfType(QStringLiteral("http_response")).isEmpty());
    }

    void boundsTheFramesWaitingForASocket()
    {
        RemoteDevelopmentTunnelService::Settings settings;
        // Built first with the usual settings, as the agent's port is known only then; the tunnel
        // is replaced afterwards with one that has the small limit.
        Fixture f;
        settings = shortSettings(f.agent.peer.port());
        // Room for one of the frames of 10 bytes, not for two: 10 + 10 = 20 exceeds 16.
        settings.maxQueuedFrameBytes = 16;
        f.tunnel = std::make_unique<RemoteDevelopmentTunnelService>(settings);
        QVERIFY(f.start());
        // No "ws_connect" is sent for this id, so its frames can only wait.
        f.gateway.send({ { "type", "ws_frame" }, { "id", "never" }, { "payload", base64("0123456789") } });
        f.gateway.send({ { "type", "ws_frame" }, { "id", "never" }, { "payload", base64("abcdefghij") } });
        QCOMPARE(f.gateway.waitForMessage(QStringLiteral("ws_close"), QStringLiteral("never")),
            (QJsonObject { { "type", "ws_close" }, { "id", "never" },
                { "reason", "Too many frames wait for the local WebSocket." } }));
        // The dropped frames made room: another id's frame waits again.
        f.gateway.send({ { "type", "ws_frame" }, { "id", "w1" }, { "payload", base64("0123456789") } });
        // The 10 bytes waiting for w1 fit only because the first 10 of the other id no longer
        // count. Opening the socket then delivers them, and the agent's echo brings them back.
        QVERIFY(f.openLocal(QStringLiteral("w1")));
        QCOMPARE(unbase64(f.gateway.waitForMessage(QStringLiteral("ws_frame"), QStringLiteral("w1")).value("payload")),
            QByteArray("0123456789"));
    }

    void stopEndsEverything()
    {
        Fixture f;
        QVERIFY(f.start());
        QVERIFY(f.openLocal(QStringLiteral("w1")));
        QTRY_COMPARE(f.agent.openSockets(), 1);
        // Attached after the tunnel is up, so that it counts only the changes that stop causes.
        QSignalSpy changed(f.tunnel.get(), &RemoteDevelopmentTunnelService::changed);
        awaitTask(f.tunnel->stop());
        QCOMPARE(f.tunnel->connectionState(), State::disconnected);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!f.tunnel->isRunningForComputer(QStringLiteral("computer-1")));
        QTRY_COMPARE(f.agent.openSockets(), 0);
        QTRY_VERIFY(!f.gateway.connection());
        // Time in which a wrongly scheduled reconnect would show as a second upgrade.
        QTest::qWait(100);
        QCOMPARE(f.gateway.upgrades().size(), 1);
        // Stopping closes the local sockets without telling the gateway about them one by one.
        QVERIFY(f.gateway.messagesOfType(QStringLiteral("ws_close")).isEmpty());
        // A second stop completes as well and, with nothing left to end, sends no further signal.
        awaitTask(f.tunnel->stop());
        QCOMPARE(changed.size(), 1);
    }
};

CORVANE_TEST_MAIN(TestRemoteDevelopmentTunnel)

#include "tst_remote_development_tunnel.moc"
