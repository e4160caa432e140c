// The WebSocket frames and the pausable WebSocket client: frames read and
// written by the protocol's rules, a client against Qt's WebSocket server
// (messages both ways, fragments, pings, closes, subprotocols, refusals,
// large messages made as they are sent, TLS) and against a raw server that
// breaks the protocol, and a pause that holds a fast server back.

#include "support/test_environment.h"
#include "support/wait_until.h"

#include "net/web_socket_client.h"
#include "net/web_socket_frames.h"

#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <optional>

using namespace corvane;
using net::WebSocketClient;
using net::WebSocketFrames;

namespace {

// A server that answers the handshake itself (with further header lines when
// given) and then sends the given raw bytes. When it is given a close frame
// of its own to answer with, it answers the client's close frame with it and
// then closes the connection, as a server does.
class RawWebSocketServer final : public QObject {
public:
    explicit RawWebSocketServer(QByteArray afterHandshake, QByteArray extraHeaders = {})
        : m_afterHandshake(std::move(afterHandshake))
        , m_extraHeaders(std::move(extraHeaders))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                m_request += socket->readAll();
                const qsizetype end = m_request.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                if (!m_answered) {
                    m_answered = true;
                    QByteArray key;
                    for (const QByteArray& line : m_request.left(end).split('\n')) {
                        if (line.toLower().startsWith("sec-websocket-key:"))
                            key = line.mid(line.indexOf(':') + 1).trimmed();
                    }
                    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                  "Sec-WebSocket-Accept: "
                        + WebSocketFrames::acceptKey(key) + "\r\n" + m_extraHeaders + "\r\n" + m_afterHandshake);
                }
                if (m_closeAnswer && !m_closeAnswered && clientClose()) {
                    m_closeAnswered = true;
                    socket->write(WebSocketFrames::encode(WebSocketFrames::close, *m_closeAnswer, false));
                    socket->disconnectFromHost();
                }
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    const QByteArray& request() const { return m_request; }
    void answerCloseWith(const QByteArray& payload) { m_closeAnswer = payload; }

    // The payload of the client's close frame; none while none came.
    std::optional<QByteArray> clientClose() const
    {
        qsizetype at = m_request.indexOf("\r\n\r\n");
        if (at < 0)
            return std::nullopt;
        at += 4;
        while (true) {
            WebSocketFrames::Frame frame;
            QString error;
            const qsizetype used
                = WebSocketFrames::read(QByteArrayView(m_request).sliced(at), true, 1 << 20, &frame, &error);
            if (used <= 0)
                return std::nullopt;
            if (frame.opcode == WebSocketFrames::close)
                return frame.payload;
            at += used;
        }
    }

private:
    QTcpServer m_server;
    QByteArray m_afterHandshake;
    QByteArray m_extraHeaders;
    QByteArray m_request;
    bool m_answered = false;
    std::optional<QByteArray> m_closeAnswer;
    bool m_closeAnswered = false;
};

// A close frame's payload: the code, then the reason's bytes.
QByteArray closePayload(quint16 code, const QByteArray& reason = {})
{
    char bytes[2];
    qToBigEndian<quint16>(code, bytes);
    return QByteArray(bytes, 2) + reason;
}

int closeCodeOf(const QByteArray& payload)
{
    return payload.size() >= 2 ? int(qFromBigEndian<quint16>(payload.constData())) : -1;
}

// A self-signed certificate for 127.0.0.1 (valid from 2020 to 2119), and its
// key: a TLS server for the tests.
const QByteArray kTestCertificate = "-----BEGIN CERTIFICATE-----\n"
                                    "MIIBWDCB/6ADAgECAgEBMAoGCCqGSM49BAMCMBQxEjAQBgNVBAMMCTEyNy4wLjAu\n"
                                    "MTAgFw0yMDAxMDEwMDAwMDBaGA8yMTE5MTIzMTIzNTk1OVowFDESMBAGA1UEAwwJ\n"
                                    "MTI3LjAuMC4xMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEYY64f67xdog/kHS/\n"
                                    "Sdk0pzYH+jnLM6Ow2w7M+pPLVRB3BI8KxezBWbhEtaIhgQbYK3Y09AmHDQx2DbLJ\n"
                                    "UlxSm6NAMD4wDwYDVR0RBAgwBocEfwAAATAMBgNVHRMBAf8EAjAAMB0GA1UdDgQW\n"
                                    "BBSSqWcXO40LV7KydyX85OXLm1KWFzAKBggqhkjOPQQDAgNIADBFAiEA5g+ROjRr\n"
                                    "8hO8cPZQJFOfhNOzcjJ5/SKitZ5eqVijLroCIEEKwY2IqDB8itp9dIQPTznjRiGI\n"
                                    "2GN9nQw3tmU+trPa\n"
                                    "-----END CERTIFICATE-----\n";
const QByteArray kTestKey = "-----BEGIN PRIVATE KEY-----\n"
                            "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg4LVXO73JmKYz7Xws\n"
                            "tJcMkobJG9jhpnfWMVrqYr4ZknihRANCAARhjrh/rvF2iD+QdL9J2TSnNgf6Ocsz\n"
                            "o7DbDsz6k8tVEHcEjwrF7MFZuES1oiGBBtgrdjT0CYcNDHYNsslSXFKb\n"
                            "-----END PRIVATE KEY-----\n";

// Trusts the test certificate while it lives (the clients' default TLS
// configuration).
class TrustedTestCertificate final {
public:
    TrustedTestCertificate()
        : m_before(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = m_before;
        trusting.addCaCertificate(QSslCertificate(kTestCertificate));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedTestCertificate() { QSslConfiguration::setDefaultConfiguration(m_before); }
    Q_DISABLE_COPY_MOVE(TrustedTestCertificate)

private:
    QSslConfiguration m_before;
};

// A large text message made as it is sent, in pieces of the size asked for:
// letters that change every 1000 bytes.
class LetterSource final : public WebSocketClient::MessageSource {
public:
    explicit LetterSource(qint64 bytes, int* pieces)
        : m_left(bytes)
        , m_pieces(pieces)
    {
    }
    static QByteArray whole(qint64 bytes)
    {
        LetterSource source(bytes, nullptr);
        return source.next(bytes);
    }
    qint64 bytesLeft() const override { return m_left; }
    QByteArray next(qsizetype maxBytes) override
    {
        QByteArray piece(qsizetype(std::min<qint64>(m_left, maxBytes)), Qt::Uninitialized);
        for (char& c : piece)
            c = char('a' + (m_at++ / 1000) % 26);
        m_left -= piece.size();
        if (m_pieces)
            ++*m_pieces;
        return piece;
    }

private:
    qint64 m_left;
    qint64 m_at = 0;
    int* m_pieces;
};

WebSocketClient::Request requestTo(quint16 port, const QByteArray& target = "/ws")
{
    WebSocketClient::Request request;
    request.port = port;
    request.target = target;
    return request;
}

} // namespace

class TestWebSocketClient : public QObject {
    Q_OBJECT

    std::unique_ptr<QWebSocketServer> m_server;
    QList<QPointer<QWebSocket>> m_peers;

    quint16 startServer(const QStringList& subprotocols = {}, bool tls = false)
    {
        m_server = std::make_unique<QWebSocketServer>(
            QStringLiteral("test"), tls ? QWebSocketServer::SecureMode : QWebSocketServer::NonSecureMode);
        m_server->setSupportedSubprotocols(subprotocols);
        if (tls) {
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(QSslCertificate(kTestCertificate));
            configuration.setPrivateKey(QSslKey(kTestKey, QSsl::Ec));
            m_server->setSslConfiguration(configuration);
        }
        m_peers.clear();
        connect(m_server.get(), &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* peer = m_server->nextPendingConnection()) {
                peer->setParent(m_server.get());
                m_peers.append(peer);
            }
        });
        if (!m_server->listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        return m_server->serverPort();
    }

private Q_SLOTS:
    void cleanup()
    {
        m_server.reset();
        QTest::qWait(5);
    }

    void framesRoundTrip_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("masked");
        for (const int size : { 0, 125, 126, 65535, 65536, 200000 }) {
            QTest::addRow("%d bytes, masked", size) << size << true;
            QTest::addRow("%d bytes, plain", size) << size << false;
        }
    }
    void framesRoundTrip()
    {
        QFETCH(int, size);
        QFETCH(bool, masked);
        QByteArray payload(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            payload[i] = char(i * 7);
        const QByteArray wire = WebSocketFrames::encode(WebSocketFrames::binary, payload, masked, false);
        QCOMPARE(wire.size(), WebSocketFrames::wireSize(size, masked));
        WebSocketFrames::Frame frame;
        QString error;
        // Incomplete until the last byte.
        QCOMPARE(WebSocketFrames::read(QByteArrayView(wire).chopped(1), masked, 1 << 20, &frame, &error), 0);
        QCOMPARE(WebSocketFrames::read(wire + "next", masked, 1 << 20, &frame, &error), wire.size());
        QCOMPARE(frame.opcode, quint8(WebSocketFrames::binary));
        QVERIFY(!frame.fin);
        QCOMPARE(frame.payload, payload);
        // The other side's rule on masks.
        QCOMPARE(WebSocketFrames::read(wire, !masked, 1 << 20, &frame, &error), -1);
    }

    void framesThatBreakTheProtocol_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<qint64>("maxPayload");
        QTest::newRow("reserved bit") << QByteArray("\xC2\x01x", 3) << qint64(100);
        QTest::newRow("unknown opcode") << QByteArray("\x83\x01x", 3) << qint64(100);
        QTest::newRow("long control frame")
            << (QByteArray("\x89\x7E\x00\x80", 4) + QByteArray(128, 'p')) << qint64(1000);
        QTest::newRow("fragmented control frame") << QByteArray("\x09\x01p", 3) << qint64(100);
        QTest::newRow("beyond the largest message")
            << (QByteArray("\x82\x7E\x01\x00", 4) + QByteArray(256, 'b')) << qint64(255);
        QTest::newRow("length with the top bit")
            << QByteArray("\x82\x7F\x80\x00\x00\x00\x00\x00\x00\x01", 10) << qint64(100);
    }
    void framesThatBreakTheProtocol()
    {
        QFETCH(QByteArray, wire);
        QFETCH(qint64, maxPayload);
        WebSocketFrames::Frame frame;
        QString error;
        QCOMPARE(WebSocketFrames::read(wire, false, maxPayload, &frame, &error), -1);
        QVERIFY(!error.isEmpty());
    }

    // Text and bytes both ways, fragmented messages put together, the
    // chosen subprotocol, the handshake's headers, pings answered.
    void messagesBothWays()
    {
        const quint16 port = startServer({ QStringLiteral("b") });
        WebSocketClient client;
        WebSocketClient::Request request = requestTo(port, "/ws?x=1");
        request.subprotocols = { QStringLiteral("a"), QStringLiteral("b") };
        request.headers.append({ QByteArray("Origin"), QByteArray("http://127.0.0.1:1") });
        QSignalSpy connected(&client, &WebSocketClient::connected);
        client.open(request);
        QVERIFY(connected.wait());
        QCOMPARE(client.subprotocol(), QStringLiteral("b"));
        QTRY_COMPARE(m_peers.size(), 1);
        QWebSocket* peer = m_peers.first();
        QCOMPARE(peer->requestUrl().path(), QStringLiteral("/ws"));
        QCOMPARE(peer->origin(), QStringLiteral("http://127.0.0.1:1"));

        QStringList texts;
        QList<QByteArray> binaries;
        connect(&client, &WebSocketClient::textMessageReceived, this, [&](const QString& t) { texts.append(t); });
        connect(
            &client, &WebSocketClient::binaryMessageReceived, this, [&](const QByteArray& b) { binaries.append(b); });
        peer->setOutgoingFrameSize(1000); // larger messages come in fragments
        const QByteArray large(100000, 'L');
        peer->sendTextMessage(QStringLiteral("grüße"));
        peer->sendBinaryMessage(large);
        QTRY_COMPARE(binaries.size(), 1);
        QCOMPARE(texts, QStringList { QStringLiteral("grüße") });
        QCOMPARE(binaries.first(), large);

        QStringList peerTexts;
        QList<QByteArray> peerBinaries;
        connect(peer, &QWebSocket::textMessageReceived, this, [&](const QString& t) { peerTexts.append(t); });
        connect(peer, &QWebSocket::binaryMessageReceived, this, [&](const QByteArray& b) { peerBinaries.append(b); });
        QVERIFY(client.sendText(QStringLiteral("hallo")));
        QVERIFY(client.sendBinary(large));
        QTRY_COMPARE(peerBinaries.size(), 1);
        QCOMPARE(peerTexts, QStringList { QStringLiteral("hallo") });
        QCOMPARE(peerBinaries.first(), large);

        QSignalSpy pong(peer, &QWebSocket::pong);
        peer->ping("are you there");
        QVERIFY(pong.wait());
        QCOMPARE(pong.first().at(1).toByteArray(), QByteArray("are you there"));
    }

    // Two small frames in a row go out at once, not the second after the
    // peer acknowledged the first.
    void sendsSmallFramesAtOnce()
    {
        const quint16 port = startServer();
        WebSocketClient client;
        QSignalSpy connected(&client, &WebSocketClient::connected);
        client.open(requestTo(port));
        QVERIFY(connected.wait());
        const QList<QTcpSocket*> sockets = client.findChildren<QTcpSocket*>();
        QCOMPARE(sockets.size(), 1);
        QCOMPARE(sockets.first()->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    }

    // A message made as it is sent goes out in frames of the pieces its
    // source gives, in its place among the other messages (none breaks in
    // between), and counts as unsent until it is made; over TLS too.
    void largeMessagesFromASource_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }
    void largeMessagesFromASource()
    {
        QFETCH(bool, tls);
        const TrustedTestCertificate trusted;
        const quint16 port = startServer({}, tls);
        WebSocketClient client;
        WebSocketClient::Request request = requestTo(port);
        request.tls = tls;
        QSignalSpy connected(&client, &WebSocketClient::connected);
        client.open(request);
        QVERIFY(connected.wait());
        QTRY_COMPARE(m_peers.size(), 1);
        QStringList texts;
        connect(m_peers.first(), &QWebSocket::textMessageReceived, this, [&](const QString& t) { texts.append(t); });

        constexpr qint64 size = 5 * 1024 * 1024;
        int pieces = 0;
        QVERIFY(client.sendText(QStringLiteral("before")));
        QVERIFY(client.sendText(std::make_unique<LetterSource>(size, &pieces)));
        QVERIFY(client.sendText(QStringLiteral("after")));
        QVERIFY2(client.bytesToWrite() > size / 2, QByteArray::number(client.bytesToWrite()).constData());
        QTRY_COMPARE(texts.size(), 3);
        QCOMPARE(texts.at(0), QStringLiteral("before"));
        QVERIFY(texts.at(1) == QString::fromLatin1(LetterSource::whole(size)));
        QCOMPARE(texts.at(2), QStringLiteral("after"));
        QVERIFY2(pieces > 4, QByteArray::number(pieces).constData());
        QTRY_COMPARE(client.bytesToWrite(), 0);
    }

    // A "wss" peer must show a certificate the system trusts for its
    // address.
    void refusesAnUntrustedCertificate()
    {
        const quint16 port = startServer({}, true);
        WebSocketClient client;
        WebSocketClient::Request request = requestTo(port);
        request.tls = true;
        QSignalSpy connected(&client, &WebSocketClient::connected);
        QSignalSpy closed(&client, &WebSocketClient::closed);
        client.open(request);
        QVERIFY(closed.wait());
        QCOMPARE(connected.size(), 0);
        QVERIFY(!client.errorString().isEmpty());
        QVERIFY(m_peers.isEmpty());
    }

    void closesEitherWay_data()
    {
        QTest::addColumn<bool>("serverCloses");
        QTest::newRow("the server closes") << true;
        QTest::newRow("the client closes") << false;
    }
    void closesEitherWay()
    {
        QFETCH(bool, serverCloses);
        const quint16 port = startServer();
        WebSocketClient client;
        QSignalSpy connected(&client, &WebSocketClient::connected);
        QSignalSpy closed(&client, &WebSocketClient::closed);
        client.open(requestTo(port));
        QVERIFY(connected.wait());
        QTRY_COMPARE(m_peers.size(), 1);
        QSignalSpy peerClosed(m_peers.first(), &QWebSocket::disconnected);
        if (serverCloses)
            m_peers.first()->close(QWebSocketProtocol::CloseCodeGoingAway);
        else
            client.close();
        QTRY_COMPARE(closed.size(), 1);
        QTRY_COMPARE(peerClosed.size(), 1);
        QVERIFY(client.errorString().isEmpty());
        if (!serverCloses)
            QCOMPARE(m_peers.first() ? int(m_peers.first()->closeCode()) : 1000, 1000);
        QVERIFY(!client.sendText(QStringLiteral("too late")));
        QTest::qWait(20);
        QCOMPARE(closed.size(), 1);
    }

    // Every way the connection can fail before it opens ends in closed()
    // with a reason, from the event loop.
    void failuresBeforeTheOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("nobody listens") << "refused";
        QTest::newRow("not a WebSocket server") << "http";
        QTest::newRow("header that would break the head") << "header";
        QTest::newRow("target not in origin form") << "target";
        QTest::newRow("an extension that was not offered") << "extension";
    }
    void failuresBeforeTheOpen()
    {
        QFETCH(QString, kind);
        QTcpServer http;
        http.listen(QHostAddress::LocalHost);
        connect(&http, &QTcpServer::newConnection, this, [&http] {
            QTcpSocket* socket = http.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket,
                [socket] { socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"); });
        });
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 unused = probe.serverPort();
        probe.close();

        RawWebSocketServer extending(WebSocketFrames::encode(WebSocketFrames::text, "x", false),
            "Sec-WebSocket-Extensions: permessage-deflate\r\n");
        const quint16 port = kind == QLatin1String("refused") ? unused
            : kind == QLatin1String("extension")              ? extending.port()
                                                              : http.serverPort();
        WebSocketClient::Request request = requestTo(port);
        if (kind == QLatin1String("header"))
            request.headers.append({ QByteArray("X-A"), QByteArray("1\r\nX-B: 2") });
        if (kind == QLatin1String("target"))
            request.target = "@evil.test/ws";
        WebSocketClient client;
        QSignalSpy connected(&client, &WebSocketClient::connected);
        QSignalSpy closed(&client, &WebSocketClient::closed);
        client.open(request);
        QCOMPARE(closed.size(), 0); // never inside open()
        QVERIFY(closed.wait());
        QCOMPARE(connected.size(), 0);
        QVERIFY(!client.errorString().isEmpty());
        if (kind == QLatin1String("http"))
            QVERIFY2(client.errorString().contains(QLatin1String("403")), qPrintable(client.errorString()));
        if (kind == QLatin1String("extension"))
            QVERIFY2(client.errorString().contains(QLatin1String("extension")), qPrintable(client.errorString()));
    }

    // Frames as a server may send them: a text split inside a character
    // across fragments with a ping between them, and a frame far larger than
    // what the socket reads at a time; each arrives as one message, in order,
    // and the ping is answered.
    void readsFragmentsAndLargeFrames()
    {
        const QByteArray large(3 * 1024 * 1024 + 7, 'L');
        const QByteArray frames = WebSocketFrames::encode(WebSocketFrames::text, "gr\xC3", false, false)
            + WebSocketFrames::encode(WebSocketFrames::ping, "p1", false)
            + WebSocketFrames::encode(WebSocketFrames::continuation, "\xBC\xC3", false, false)
            + WebSocketFrames::encode(WebSocketFrames::continuation,
                "\x9F"
                "e",
                false)
            + WebSocketFrames::encode(WebSocketFrames::binary, large, false)
            + WebSocketFrames::encode(WebSocketFrames::text, "after", false);
        RawWebSocketServer server(frames);
        WebSocketClient client;
        QStringList texts;
        QList<QByteArray> binaries;
        connect(&client, &WebSocketClient::textMessageReceived, this, [&](const QString& t) { texts.append(t); });
        connect(
            &client, &WebSocketClient::binaryMessageReceived, this, [&](const QByteArray& b) { binaries.append(b); });
        client.open(requestTo(server.port()));
        QTRY_COMPARE(texts.size(), 2);
        QCOMPARE(texts, (QStringList { QStringLiteral("grüße"), QStringLiteral("after") }));
        QCOMPARE(binaries.size(), 1);
        QVERIFY(binaries.first() == large);
        // The pong, masked, before anything else the client sent.
        const qsizetype at = server.request().indexOf("\r\n\r\n") + 4;
        WebSocketFrames::Frame frame;
        QString error;
        QTRY_VERIFY(WebSocketFrames::read(QByteArrayView(server.request()).sliced(at), true, 125, &frame, &error) > 0);
        QCOMPARE(frame.opcode, quint8(WebSocketFrames::pong));
        QCOMPARE(frame.payload, QByteArray("p1"));
        QVERIFY(client.isOpen());
    }

    // A server that breaks the protocol is left with a close code that says
    // why.
    void brokenServerFrames_data()
    {
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<int>("closeCode");
        QTest::newRow("text that is not UTF-8")
            << WebSocketFrames::encode(WebSocketFrames::text, "\xC0\xAE", false) << 1007;
        QTest::newRow("masked frame from the server")
            << WebSocketFrames::encode(WebSocketFrames::binary, "x", true) << 1002;
        QTest::newRow("continuation without a message")
            << WebSocketFrames::encode(WebSocketFrames::continuation, "x", false) << 1002;
        QTest::newRow("text with a UTF-16 surrogate")
            << WebSocketFrames::encode(WebSocketFrames::text, "a\xED\xA0\x80", false) << 1007;
        QTest::newRow("text beyond U+10FFFF")
            << WebSocketFrames::encode(WebSocketFrames::text, "\xF4\x90\x80\x80", false) << 1007;
        QTest::newRow("text that ends inside a character")
            << (WebSocketFrames::encode(WebSocketFrames::text, "a\xE2\x82", false, false)
                   + WebSocketFrames::encode(WebSocketFrames::continuation, "", false))
            << 1007;
        QTest::newRow("a frame beyond the largest message")
            << WebSocketFrames::encode(WebSocketFrames::binary, QByteArray(300, 'b'), false) << 1009;
        QTest::newRow("fragments beyond the largest message")
            << (WebSocketFrames::encode(WebSocketFrames::binary, QByteArray(150, 'b'), false, false)
                   + WebSocketFrames::encode(WebSocketFrames::continuation, QByteArray(150, 'b'), false))
            << 1009;
        QTest::newRow("a close frame of one byte")
            << WebSocketFrames::encode(WebSocketFrames::close, "\x03", false) << 1002;
        QTest::newRow("close code 1005, which only stands for none")
            << WebSocketFrames::encode(WebSocketFrames::close, closePayload(1005), false) << 1002;
        QTest::newRow("close code 1006") << WebSocketFrames::encode(WebSocketFrames::close, closePayload(1006), false)
                                         << 1002;
        QTest::newRow("close code 999") << WebSocketFrames::encode(WebSocketFrames::close, closePayload(999), false)
                                        << 1002;
        QTest::newRow("close code 1004") << WebSocketFrames::encode(WebSocketFrames::close, closePayload(1004), false)
                                         << 1002;
        QTest::newRow("close code 2999") << WebSocketFrames::encode(WebSocketFrames::close, closePayload(2999), false)
                                         << 1002;
        QTest::newRow("close code 5000") << WebSocketFrames::encode(WebSocketFrames::close, closePayload(5000), false)
                                         << 1002;
        QTest::newRow("close reason that is not UTF-8")
            << WebSocketFrames::encode(WebSocketFrames::close, closePayload(1000, "bye \xC0\xAE"), false) << 1007;
    }
    void brokenServerFrames()
    {
        QFETCH(QByteArray, frames);
        QFETCH(int, closeCode);
        RawWebSocketServer server(frames);
        WebSocketClient client(WebSocketClient::Limits { .maxMessageBytes = 256 });
        QSignalSpy closed(&client, &WebSocketClient::closed);
        QSignalSpy text(&client, &WebSocketClient::textMessageReceived);
        QSignalSpy binary(&client, &WebSocketClient::binaryMessageReceived);
        client.open(requestTo(server.port()));
        QVERIFY(closed.wait());
        QCOMPARE(text.size() + binary.size(), 0);
        QVERIFY(!client.errorString().isEmpty());
        QVERIFY(!client.closeCode());
        // The close frame the client sent says why.
        QTRY_VERIFY(server.clientClose());
        QCOMPARE(closeCodeOf(*server.clientClose()), closeCode);
    }

    // A close from the server is answered with its own code and read; the
    // client's own close waits for the server's and reads it too.
    void closeHandshakes_data()
    {
        QTest::addColumn<bool>("clientCloses");
        QTest::addColumn<QByteArray>("serverClose");
        QTest::addColumn<int>("clientCode"); // -1: a close frame without a code
        QTest::addColumn<int>("readCode"); // -1: none
        QTest::addColumn<QString>("readReason");
        QTest::newRow("the server closes with 1000 and a reason")
            << false << closePayload(1000, "grüße") << 1000 << 1000 << QStringLiteral("grüße");
        QTest::newRow("the server closes with 1011") << false << closePayload(1011) << 1011 << 1011 << QString();
        QTest::newRow("the server closes with 3000") << false << closePayload(3000) << 3000 << 3000 << QString();
        QTest::newRow("the server closes with 4999") << false << closePayload(4999) << 4999 << 4999 << QString();
        QTest::newRow("the server closes without a code") << false << QByteArray() << -1 << -1 << QString();
        QTest::newRow("the client closes, the server answers 4001")
            << true << closePayload(4001, "going") << 1000 << 4001 << QStringLiteral("going");
        QTest::newRow("the client closes, the server answers without a code")
            << true << QByteArray() << 1000 << -1 << QString();
    }
    void closeHandshakes()
    {
        QFETCH(bool, clientCloses);
        QFETCH(QByteArray, serverClose);
        QFETCH(int, clientCode);
        QFETCH(int, readCode);
        QFETCH(QString, readReason);
        RawWebSocketServer server(
            clientCloses ? QByteArray() : WebSocketFrames::encode(WebSocketFrames::close, serverClose, false));
        if (clientCloses)
            server.answerCloseWith(serverClose);
        WebSocketClient client;
        QSignalSpy connected(&client, &WebSocketClient::connected);
        QSignalSpy closed(&client, &WebSocketClient::closed);
        client.open(requestTo(server.port()));
        if (clientCloses) {
            QVERIFY(connected.wait());
            client.close();
        }
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY2(client.errorString().isEmpty(), qPrintable(client.errorString()));
        QCOMPARE(client.closeCode() ? int(*client.closeCode()) : -1, readCode);
        QCOMPARE(client.closeReason(), readReason);
        QTRY_VERIFY(server.clientClose());
        QCOMPARE(closeCodeOf(*server.clientClose()), clientCode);
    }

    // While paused the client takes nothing: a fast server is held back
    // (its unsent bytes stay), and after resume() every message arrives in
    // order.
    void pauseHoldsTheServerBack()
    {
        const quint16 port = startServer();
        WebSocketClient client(WebSocketClient::Limits { .readBufferBytes = 64 * 1024 });
        QSignalSpy connected(&client, &WebSocketClient::connected);
        client.open(requestTo(port));
        QVERIFY(connected.wait());
        QTRY_COMPARE(m_peers.size(), 1);
        QWebSocket* peer = m_peers.first();
        client.pause();

        constexpr int count = 512;
        const QByteArray piece(64 * 1024, 'p');
        QList<int> order;
        connect(&client, &WebSocketClient::binaryMessageReceived, this,
            [&](const QByteArray& message) { order.append(message.left(8).toInt()); });
        for (int i = 0; i < count; ++i)
            peer->sendBinaryMessage(QByteArray::number(i).leftJustified(8, ' ') + piece);
        // The system's buffers fill; the rest waits at the server.
        QTRY_VERIFY(peer->bytesToWrite() > 0);
        QTest::qWait(50);
        QVERIFY(order.isEmpty());
        const qint64 held = peer->bytesToWrite();
        QVERIFY2(held > 8 * 1024 * 1024, QByteArray::number(held).constData());

        client.resume();
        QVERIFY(corvane::testing::waitUntil([&] { return order.size() >= count; }, std::chrono::seconds(20)));
        QCOMPARE(order.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(order.at(i), i);
    }
};

CORVANE_TEST_MAIN(TestWebSocketClient)
#include "tst_web_socket_client.moc"
