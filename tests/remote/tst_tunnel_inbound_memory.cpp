// The gateway tunnel's memory the other way: a local side that takes
// slowly (a local WebSocket whose code-server does not read, uploads to an
// agent that reads them late) holds the gateway back, a large message from
// the gateway costs a few times its size and only while it is handled, and
// what was held is given back once it is done (tst_tunnel_memory has a
// gateway that reads slowly). What is measured is the resident memory of a
// child process that runs the app's side of the tunnel (TunnelSideProcess);
// the gateway, the agent's stand-in and the checks run in this process.

#include "remote/tunnel_side_process.h"
#include "remote/tunnel_test_peers.h"

#include "fakes/gateway/throttled_gateway.h"
#include "fakes/http/answer_gate.h"
#include "fakes/http/fake_http_peer.h"
#include "support/condition_wait.h"
#include "support/test_environment.h"
#include "support/wait_until.h"

#include "remote/tunnel/remote_development_tunnel_service.h"

#include <QJsonObject>
#include <QtTest>

#include <vector>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;
using remote::RemoteDevelopmentTunnelService;

namespace {

// Sends the uploads' messages as the gateway's socket takes them; the bytes
// of their text.
qint64 sendUploads(ThrottledGateway& gateway, const std::vector<UploadMessage>& messages)
{
    qint64 total = 0;
    for (const UploadMessage& message : messages) {
        total += message.textBytes();
        gateway.sendLargeText(message.textBytes(),
            [&message](qint64 offset, qint64 length) { return message.textPiece(offset, length); });
    }
    return total;
}

// The uploads u0, u1, … of the same body, each to its own path.
std::vector<UploadMessage> uploadsOf(int count, qint64 bodyBytes)
{
    std::vector<UploadMessage> messages;
    for (int i = 0; i < count; ++i)
        messages.emplace_back(QStringLiteral("u%1").arg(i), QStringLiteral("/upload/%1").arg(i), bodyBytes);
    return messages;
}

// Waits until the tunnel holds the gateway back (nothing more of the
// uploads' text taken for a few checks in a row) or has taken all of it.
bool heldBackOrTakenWhole(const ThrottledGateway& gateway, qint64 total)
{
    return waitUntilHeldBack(
        [&] { return gateway.largeTextWritten(); }, [&] { return gateway.largeTextWritten() >= total; });
}

// Each upload's answer: 200 with the body the agent received, whole.
bool everyUploadAnsweredWhole(ThrottledGateway& gateway, int uploads, const QByteArray& expected)
{
    for (int i = 0; i < uploads; ++i) {
        const QJsonObject reply
            = gateway.waitForMessage(QStringLiteral("http_response"), QStringLiteral("u%1").arg(i), 120000);
        if (reply.value("status").toInt() != 200 || unbase64(reply.value("body")) != expected) {
            qWarning("upload u%d: status %d, body not as sent", i, reply.value("status").toInt());
            return false;
        }
    }
    return true;
}

} // namespace

class TestTunnelInboundMemory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Code-server does not read its WebSockets (their
    // stand-ins take nothing), and the gateway sends each of them far more
    // than may be held. The tunnel writes to a local WebSocket only what it
    // can hold and leaves the rest with the gateway (it stops reading the
    // tunnel): the memory stays within 64 MiB of its start. Once the stand-
    // ins read, every frame arrives whole, and once the sockets are closed
    // the memory is given back. (8 sockets × 12 MiB in frames of 1 MiB; an
    // unbounded tunnel takes them all and holds them.)
    void aLocalWebSocketThatDoesNotReadHoldsTheGatewayBack()
    {
        constexpr int sockets = 8;
        constexpr int frames = 12;
        constexpr qint64 frameBytes = kMiB;
        // A client's frame of that size: its head of 2 + 8 bytes, its mask.
        constexpr qint64 frameOnWire = frameBytes + 14;
        constexpr qint64 bound = 64 * kMiB;
        FakeAgent agent;
        ThrottledGateway gateway;
        gateway.setRate(kMiB, 2ms);
        const RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.peer.port());
        TunnelSideProcess tunnel(gateway.baseUrl(), settings.localPort, settings);
        QVERIFY(gateway.waitForConnection(kChildConnectMs));
        const auto id = [](int index) { return QStringLiteral("w%1").arg(index); };
        for (int i = 0; i < sockets; ++i)
            gateway.send({ { "type", "ws_connect" }, { "id", id(i) }, { "path", "/stalled" } });
        for (int i = 0; i < sockets; ++i)
            QVERIFY(!gateway.waitForMessage(QStringLiteral("ws_open"), id(i), 30000).isEmpty());

        tunnel.markStart();
        for (int frame = 0; frame < frames; ++frame) {
            const QString payload = base64(QByteArray(frameBytes, char('a' + frame)));
            for (int i = 0; i < sockets; ++i)
                gateway.send(
                    { { "type", "ws_frame" }, { "id", id(i) }, { "opcode", "binary" }, { "payload", payload } });
        }
        // Until the gateway is held back (nothing more taken from it for a
        // few checks in a row), or the tunnel has taken everything.
        QVERIFY(waitUntilHeldBack([&] { return gateway.bytesToWrite(); }, [&] { return gateway.bytesToWrite() == 0; }));
        const qint64 held = tunnel.grown();
        QVERIFY2(held < bound, qPrintable(mibText(held)));

        agent.readStalled();
        constexpr qint64 expected = sockets * frames * frameOnWire;
        QVERIFY2(waitUntil([&] { return agent.stalledBytesRead >= expected; }, 120s),
            qPrintable(QStringLiteral("%1 of %2 bytes").arg(agent.stalledBytesRead).arg(expected)));
        QCOMPARE(agent.stalledBytesRead, expected);
        QVERIFY2(tunnel.grown() < bound, qPrintable(mibText(tunnel.grown())));

        for (int i = 0; i < sockets; ++i)
            gateway.send({ { "type", "ws_close" }, { "id", id(i) } });
        for (int i = 0; i < sockets; ++i)
            QVERIFY(!gateway.waitForMessage(QStringLiteral("ws_close"), id(i), 30000).isEmpty());
        waitUntil([&] { return tunnel.left() < kReturnedBound; }, 5s);
        const qint64 left = tunnel.left();
        QVERIFY2(left < kReturnedBound, qPrintable(mibText(left)));
        QVERIFY(tunnel.end());
        qDebug("%d local WebSockets that do not read, %lld MiB each: resident memory grew by %s MiB while they did "
               "not read, by %s MiB at most, and %s MiB stay once they are closed",
            sockets, static_cast<long long>(frames * frameBytes / kMiB), qPrintable(mibText(held)),
            qPrintable(mibText(tunnel.grown())), qPrintable(mibText(left)));
    }

    // Uploads under way to an agent that reads their bodies late: what each
    // holds counts until it has gone out, so that the gateway is held back
    // while they add up to the mark. The memory stays within 64 MiB of its
    // start, every upload arrives whole, and once they are answered the
    // memory is given back. (An unbounded tunnel holds the bodies of all the
    // uploads under way, 16 at once; one that holds a 30 MiB upload's
    // message twice while it puts it together goes beyond the bound at
    // once.)
    void uploadsUnderWayHoldTheGatewayBack_data()
    {
        QTest::addColumn<int>("uploads");
        QTest::addColumn<qint64>("uploadBytes");
        // Multiples of 3, so that the Base64 has no padding.
        QTest::newRow("12 × 10 MiB") << 12 << qint64(10 * kMiB / 3 * 3);
        QTest::newRow("2 × 30 MiB") << 2 << qint64(30 * kMiB);
        QTest::newRow("8 × 30 MiB") << 8 << qint64(30 * kMiB);
    }
    void uploadsUnderWayHoldTheGatewayBack()
    {
        QFETCH(int, uploads);
        QFETCH(qint64, uploadBytes);
        constexpr qint64 bound = 64 * kMiB;
        const std::vector<UploadMessage> messages = uploadsOf(uploads, uploadBytes);
        const QByteArray expected = messages.front().bodyHash();
        FakeAgent agent;
        AnswerGate gate;
        routeUploads(agent.peer, &gate, true);
        ThrottledGateway gateway;
        gateway.setRate(kMiB, 2ms);
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.peer.port());
        settings.replayHeadTimeout = 120s;
        settings.replayBodyIdleTimeout = 120s;
        TunnelSideProcess tunnel(gateway.baseUrl(), settings.localPort, settings);
        QVERIFY(gateway.waitForConnection(kChildConnectMs));
        QVERIFY(warmUp(gateway, agent.peer));

        tunnel.markStart();
        const qint64 total = sendUploads(gateway, messages);
        QTRY_VERIFY_WITH_TIMEOUT(gate.waiting() > 0, corvane::testing::conditionWaitMs);
        QVERIFY(heldBackOrTakenWhole(gateway, total));
        const qint64 held = tunnel.grown();
        QVERIFY2(held < bound, qPrintable(mibText(held)));

        gate.open();
        QVERIFY(everyUploadAnsweredWhole(gateway, uploads, expected));
        QVERIFY2(tunnel.grown() < bound, qPrintable(mibText(tunnel.grown())));
        waitUntil([&] { return tunnel.left() < kReturnedBound; }, 5s);
        const qint64 left = tunnel.left();
        QVERIFY2(left < kReturnedBound, qPrintable(mibText(left)));
        QVERIFY(tunnel.end());
        qDebug("%d uploads of %s MiB to an agent that reads late: resident memory grew by %s MiB while it did not "
               "read, by %s MiB at most, and %s MiB stay once they are answered",
            uploads, qPrintable(mibText(uploadBytes)), qPrintable(mibText(held)), qPrintable(mibText(tunnel.grown())),
            qPrintable(mibText(left)));
    }

    // Replays beyond the most under way wait before their request goes out,
    // uploads with their bodies; while those add up to more than the mark,
    // the gateway is not read. So many uploads at once cost no more than a
    // few: while the agent holds the first answers back, the gateway is held
    // back and the memory stays within a few uploads of its start; once the
    // agent answers, every upload is answered, whole.
    void uploadsThatWaitHoldTheGatewayBack()
    {
        constexpr int uploads = 24;
        constexpr qint64 uploadBytes = 3 * 512 * 1024;
        const std::vector<UploadMessage> messages = uploadsOf(uploads, uploadBytes);
        const QByteArray expected = messages.front().bodyHash();
        FakeAgent agent;
        AnswerGate gate;
        routeUploads(agent.peer, &gate);
        ThrottledGateway gateway;
        gateway.setRate(1024 * 1024, 2ms);
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.peer.port());
        settings.replayHeadTimeout = std::chrono::milliseconds(corvane::testing::conditionWaitMs);
        settings.maxReplaysUnderWay = 2;
        settings.maxHeldBodyBytes = 2 * 1024 * 1024;
        TunnelSideProcess tunnel(gateway.baseUrl(), settings.localPort, settings);
        QVERIFY(gateway.waitForConnection(kChildConnectMs));
        QVERIFY(warmUp(gateway, agent.peer));

        tunnel.markStart();
        const qint64 total = sendUploads(gateway, messages);
        QTRY_COMPARE_WITH_TIMEOUT(gate.waiting(), 2, corvane::testing::conditionWaitMs);
        QVERIFY(heldBackOrTakenWhole(gateway, total));
        const qint64 held = tunnel.grown();
        QVERIFY2(gateway.largeTextWritten() < total / 2, QByteArray::number(gateway.largeTextWritten()).constData());
        QVERIFY2(held < 12 * uploadBytes, QByteArray::number(held).constData());

        gate.open();
        QVERIFY(everyUploadAnsweredWhole(gateway, uploads, expected));
        QVERIFY(tunnel.end());
        qDebug("%d uploads of %.1f MiB at once, two under way: resident memory grew by %.1f MiB while they waited",
            uploads, double(uploadBytes) / (1024 * 1024), double(held) / (1024 * 1024));
    }
    // A large message from the gateway, an upload of 30 MiB (one "http"
    // message of 40 MiB), is held about once and only while it is handled:
    // its text, then its body decoded in the text's place, so the peak of its
    // memory stays within 64 MiB of its start (its text held twice at once
    // would be 80 MiB), the agent gets the upload whole, and once its answer
    // is back its memory is where it was before. The gateway writes the
    // message as its socket takes it, so that what is measured is the app's.
    void aLargeMessageCostsAFewTimesItsSize()
    {
        const UploadMessage upload(QStringLiteral("up"), QStringLiteral("/upload"), 30 * 1024 * 1024);
        const QByteArray expected = upload.bodyHash();
        FakeAgent agent;
        routeUploads(agent.peer);
        ThrottledGateway gateway;
        gateway.setRate(1024 * 1024, 2ms);
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.peer.port());
        settings.replayHeadTimeout = 120s;
        settings.replayBodyIdleTimeout = 120s;
        TunnelSideProcess tunnel(gateway.baseUrl(), settings.localPort, settings);
        QVERIFY(gateway.waitForConnection(kChildConnectMs));
        QVERIFY(warmUp(gateway, agent.peer));

        tunnel.markStart();
        const qint64 messageBytes = upload.textBytes();
        gateway.sendLargeText(
            messageBytes, [&upload](qint64 offset, qint64 length) { return upload.textPiece(offset, length); });
        const QJsonObject reply = gateway.waitForMessage(QStringLiteral("http_response"), QStringLiteral("up"), 120000);
        const qint64 peak = tunnel.grown();
        QCOMPARE(reply.value("status").toInt(), 200);
        QCOMPARE(unbase64(reply.value("body")), expected);
        QVERIFY2(peak < 64 * kMiB, qPrintable(mibText(peak)));
        // What the agent's stand-in recorded goes; what the app kept stays.
        agent.peer.clearRequests();
        const auto left = [&tunnel] { return tunnel.left(); };
        waitUntil([&] { return left() < messageBytes / 10; }, 5s);
        QVERIFY2(left() < messageBytes / 10, QByteArray::number(left()).constData());
        QVERIFY(tunnel.end());
        qDebug("a message of %.1f MiB: resident memory grew by %.1f MiB at most and by %.1f MiB for good",
            double(messageBytes) / (1024 * 1024), double(peak) / (1024 * 1024), double(left()) / (1024 * 1024));
    }
};

CORVANE_TEST_MAIN(TestTunnelInboundMemory)

#include "tst_tunnel_inbound_memory.moc"
