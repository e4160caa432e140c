// The gateway tunnel's memory: a gateway that reads slowly holds the local
// side back (local WebSockets, replayed answers), however many requests are
// under way (tst_tunnel_inbound_memory has the other way). What is measured
// is the resident memory of a child process that runs the app's side of the
// tunnel (TunnelSideProcess), with the agent's server and its proxy where
// the app has them in the same process; the gateway, code-server's stand-ins
// and the checks run in this process.

#include "remote/tunnel_side_process.h"
#include "remote/tunnel_test_peers.h"

#include "fakes/gateway/throttled_gateway.h"
#include "fakes/http/fake_http_peer.h"
#include "support/await_task.h"
#include "support/test_environment.h"
#include "support/wait_until.h"

#include "core/service_registry.h"
#include "net/http_body_stream.h"
#include "net/http_server.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"
#include "remote/tunnel/remote_development_tunnel_service.h"

#include <QHash>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>
#include <QtEndian>
#include <QtTest>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;
using net::HttpRequest;
using net::HttpResponse;
using remote::RemoteDevelopmentTunnelService;

class TestTunnelMemory : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        const qint64 bound = std::min<qint64>(64 * 1024 * 1024, resident(total * 3 / 4));
        constexpr qint64 piece = 32 * 1024;
        FakeAgent agent;
        ThrottledGateway gateway;
        gateway.setRate(1024 * 1024, 2ms);
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(agent.peer.port());
        useStreamMarks(settings, mib);
        TunnelSideProcess tunnel(gateway.baseUrl(), settings.localPort, settings);
        QVERIFY(gateway.waitForConnection(kChildConnectMs));
        gateway.send({ { "type", "ws_connect" }, { "id", "big" }, { "path", "/ws" } });
        QVERIFY(!gateway.waitForMessage(QStringLiteral("ws_open"), QStringLiteral("big")).isEmpty());

        tunnel.markStart();
        const auto grown = [&tunnel] { return tunnel.grown(); };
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
        // A tunnel that holds nothing back takes everything from the stand-in.
        // How much a bounded one lets through before the stand-in is held
        // depends on the system's socket buffers and on the machine's load
        // (8 to 13 MiB of 16 here); what it keeps itself is the growth of its memory.
        QVERIFY2(agent.streamed < total, QByteArray::number(agent.streamed).constData());
        QVERIFY2(grown() < bound, QByteArray::number(grown()).constData());
        const qint64 heldAfter = agent.streamed;

        gateway.setReading(true);
        QVERIFY(
            waitUntil([&] { return received >= total || !inOrder; }, std::max<std::chrono::seconds>(60s, mib * 1s)));
        QVERIFY(inOrder);
        QCOMPARE(received, total);
        QCOMPARE(agent.streamed, total);
        QVERIFY2(grown() < bound, QByteArray::number(grown()).constData());
        QVERIFY(tunnel.end());
        qDebug("%lld MiB through the tunnel, held after %.1f MiB; resident memory grew by %.1f MiB at most",
            static_cast<long long>(mib), double(heldAfter) / (1024 * 1024), double(grown()) / (1024 * 1024));
    }

    // The same for replayed answers: the gateway keeps a few requests under
    // way (a new one for every answer it reads) while code-server's stand-in
    // answers each with a large body, small ones and answers of 31.5 MiB
    // (each of those one message of 42 MiB). While the gateway does not
    // read, the tunnel holds the answers back instead of reading them all,
    // and holds a whole answer once, in the pieces it was read in (its
    // message's text is made as the gateway takes it); at full size its
    // memory grows by less than three quarters of what passes through, or
    // twice a large answer (64 MiB at most), in the suite's run by less than
    // what is under way, and every answer arrives whole, its pieces in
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
        // With the suite's small marks the bound is what is under way: three
        // quarters of the answers under way, or one and a half large answers.
        // It lies between what the tunnel holds (at most 5.9 and 11.4 MiB
        // under the sanitizers, four runs at once) and what it holds without
        // its marks (11.1 and 19.3 MiB with marks of 1 GiB).
        const qint64 held = mib < 256 ? (large ? answerBytes * 3 / 2 : underWay * answerBytes * 3 / 4)
                                      : (large ? 2 * answerBytes : mib * 1024 * 1024 * 3 / 4);
        const qint64 bound = std::min<qint64>(64 * 1024 * 1024, resident(held));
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
        TunnelSideProcess tunnel(gateway.baseUrl(), settings.localPort, settings);
        QVERIFY(gateway.waitForConnection(kChildConnectMs));
        // One request through first, so that the growth counts what the
        // tunnel holds and not the pages of its code that the first answer
        // brings in (2 to 7 MiB with the sanitizers, by how the libraries
        // happen to be laid out).
        QVERIFY(warmUp(gateway, agent.peer));

        tunnel.markStart();
        const auto grown = [&tunnel] { return tunnel.grown(); };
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
            if (end && sent < answers)
                sendNext();
        };

        // The gateway stops reading while the first requests are answered.
        gateway.setReading(false);
        while (sent < std::min(underWay, answers))
            sendNext();
        QTRY_VERIFY(handedOn > 0);
        QVERIFY(waitUntilHeldBack([&] { return handedOn; }, [&] { return false; }));
        const qint64 heldPeak = grown();
        QVERIFY2(heldPeak < bound, QByteArray::number(heldPeak).constData());

        gateway.setReading(true);
        QVERIFY2(waitUntil([&] { return check.messages >= answers || !check.faults.isEmpty(); },
                     std::max<std::chrono::seconds>(60s, mib * 2s)),
            qPrintable(QStringLiteral("%1 of %2 answers arrived").arg(check.messages).arg(answers)));
        QVERIFY2(check.faults.isEmpty(), qPrintable(check.faults.join(QStringLiteral("; "))));
        QCOMPARE(check.messages, answers);
        QVERIFY(!arrived.contains(false));
        QVERIFY2(grown() < bound, QByteArray::number(grown()).constData());
        QVERIFY(tunnel.end());
        qDebug(
            "%lld MiB in %d answers of %.1f MiB through the tunnel; resident memory grew by %.1f MiB while the gateway "
            "did not read, by %.1f MiB at most",
            static_cast<long long>(mib), answers, double(answerBytes) / (1024 * 1024), double(heldPeak) / (1024 * 1024),
            double(grown()) / (1024 * 1024));
    }

    // Many requests under way at once through a gateway that stops reading:
    // hundreds of replayed answers, or tens of WebSocket streams, each through
    // the agent's proxy to code-server's stand-in (the app's own path, so
    // that what the proxy holds for each counts too). What each of them holds
    // while the gateway does not read must not add up with their number: the
    // memory stays within 64 MiB of its start, and once the gateway reads again
    // every answer and every stream arrives whole, its pieces in order.
    // Hundreds of paused streams, each larger than what the system's socket
    // buffers take on the way, wait in the proxy's pipes and the tunnel's
    // local sockets at once: the pipes share one bound of what waits for
    // their slow side (without it, each held its own mark and read-ahead,
    // 78 MiB under the sanitizer for 256).
    void aSlowGatewayHoldsManyRequestsBack_data()
    {
        QTest::addColumn<bool>("streams");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("bytes"); // of each answer or stream
        QTest::newRow("256 × 1 MiB at once") << false << 256 << qint64(1024 * 1024);
        QTest::newRow("512 × 512 KiB at once") << false << 512 << qint64(512 * 1024);
        QTest::newRow("64 streams × 4 MiB") << true << 64 << qint64(4 * 1024 * 1024);
        QTest::newRow("256 paused streams × 1 MiB") << true << 256 << qint64(1024 * 1024);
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
        codeServer.standInRoom = 16 * 1024;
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
        const QString prefix = ProxiedAgent::prefix;

        ThrottledGateway gateway;
        gateway.setRate(1024 * 1024, 2ms);
        RemoteDevelopmentTunnelService::Settings settings = shortSettings(codeServer.peer.port());
        // Time enough for a loaded machine: no answer may be lost here.
        settings.replayHeadTimeout = 120s;
        settings.replayBodyIdleTimeout = 120s;
        settings.localConnectTimeout = 120s;
        // The agent's server and its proxy run in the tunnel's process, as
        // in the app.
        TunnelSideProcess tunnel(gateway.baseUrl(), codeServer.peer.port(), settings, true);
        QVERIFY(gateway.waitForConnection(kChildConnectMs));
        const auto streamId = [](int index) { return QStringLiteral("s%1").arg(index); };
        if (streams) {
            for (int i = 0; i < count; ++i)
                gateway.send({ { "type", "ws_connect" }, { "id", streamId(i) }, { "path", prefix + "ws" } });
            for (int i = 0; i < count; ++i)
                QVERIFY(!gateway.waitForMessage(QStringLiteral("ws_open"), streamId(i), 30000).isEmpty());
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
            };
        } else {
            gateway.onMessageText = [&](QByteArrayView text, bool end) {
                check.feed(text, end);
                done = check.messages;
            };
        }

        tunnel.markStart();
        const auto grown = [&tunnel] { return tunnel.grown(); };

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
        QVERIFY(waitUntilHeldBack(progress, [&] { return progress() >= count * bytes; }));
        const qint64 heldPeak = grown();
        const qint64 heldAt = progress();
        QVERIFY2(heldPeak < bound, QByteArray::number(heldPeak).constData());

        gateway.setReading(true);
        QVERIFY2(waitUntil([&] { return done >= count || !faults.isEmpty() || !check.faults.isEmpty(); }, 300s),
            qPrintable(QStringLiteral("%1 of %2 arrived").arg(done).arg(count)));
        faults += check.faults;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join(QStringLiteral("; "))));
        QCOMPARE(done, count);
        QVERIFY(streams || !arrived.contains(false));
        QVERIFY2(grown() < bound, QByteArray::number(grown()).constData());
        QVERIFY(tunnel.end());
        qDebug("%d %s of %.1f MiB through the tunnel: held after %.1f MiB, resident memory grew by %.1f MiB while the "
               "gateway did not read, by %.1f MiB at most",
            count, streams ? "streams" : "answers", double(bytes) / (1024 * 1024), double(heldAt) / (1024 * 1024),
            double(heldPeak) / (1024 * 1024), double(grown()) / (1024 * 1024));
    }
};

CORVANE_TEST_MAIN(TestTunnelMemory)

#include "tst_tunnel_memory.moc"
