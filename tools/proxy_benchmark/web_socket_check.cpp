/*
 * Opens all WebSockets at once, sends numbered messages on each and compares what comes back with
 * what was sent. Messages are computed from pair and number, so the receiving side rebuilds the
 * expected one without storing any. All callbacks run in one local event loop and share the locals
 * of run; the loop ends when every pair is done or the limit is reached.
 */
#include "web_socket_check.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <memory>
#include <vector>

namespace corvane::benchmark {

namespace {

// The length varies with the number: message 50 gets 350 % 300 = 50 filling characters.
QString textMessage(int pair, int number)
{
    return QStringLiteral("pair %1 message %2 ").arg(pair).arg(number) + QString(number * 7 % 300, QLatin1Char('t'));
}

QByteArray binaryMessage(int pair, int number)
{
    // Message 40 gets 5240 % 4096 = 1144 filling bytes, each of value 40.
    QByteArray message = QByteArray::number(pair) + ':' + QByteArray::number(number) + ':';
    message += QByteArray(number * 131 % 4096, char(number));
    return message;
}

struct Pair {
    std::unique_ptr<QWebSocket> socket;
    int next = 0; // the number of the message expected back next
    bool open = false;
};

} // namespace

WebSocketResult WebSocketCheck::run(
    quint16 port, const QString& path, int pairs, int messagesPerPair, std::chrono::milliseconds limit)
{
    WebSocketResult result;
    result.pairs = pairs;
    std::vector<Pair> all(static_cast<std::size_t>(pairs));
    QEventLoop loop;
    QElapsedTimer clock;
    int finished = 0;
    // Must run once for each pair, or the loop would end too early or only at the limit.
    const auto pairDone = [&] {
        if (++finished == pairs)
            loop.quit();
    };
    // A message that differs from the expected one counts as reordered, and the expected number
    // still moves on. One message out of place can therefore count more than once.
    const auto received = [&](int index, bool text, const QByteArray& bytes) {
        Pair& pair = all[std::size_t(index)];
        const QByteArray expected = text ? textMessage(index, pair.next).toUtf8() : binaryMessage(index, pair.next);
        if (bytes == expected)
            ++result.echoed;
        else
            ++result.reordered;
        // next has reached the total before close, so the disconnected handler does not count this
        // pair as done again.
        if (++pair.next == messagesPerPair) {
            pair.socket->close();
            pairDone();
        }
    };
    clock.start();
    for (int index = 0; index < pairs; ++index) {
        Pair& pair = all[std::size_t(index)];
        pair.socket = std::make_unique<QWebSocket>();
        QWebSocket* socket = pair.socket.get();
        // index and socket are captured by value because they change or end with each pass of the
        // loop.
        QObject::connect(socket, &QWebSocket::connected, socket, [&, index, socket] {
            all[std::size_t(index)].open = true;
            ++result.opened;
            // Everything is queued without waiting for echoes, even numbers as text and odd ones
            // as binary, so the order across both types is tested too.
            for (int number = 0; number < messagesPerPair; ++number) {
                if (number % 2 == 0)
                    socket->sendTextMessage(textMessage(index, number));
                else
                    socket->sendBinaryMessage(binaryMessage(index, number));
                ++result.sent;
            }
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
            [&, index](const QString& message) { received(index, true, message.toUtf8()); });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
            [&, index](const QByteArray& message) { received(index, false, message); });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [&, index] {
            // An early disconnect finishes the pair; its outstanding messages turn up in lost.
            if (all[std::size_t(index)].next < messagesPerPair) {
                all[std::size_t(index)].next = messagesPerPair; // nothing more comes
                pairDone();
            }
        });
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path)));
    }
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    // With no pairs nothing would call pairDone, and the loop would sit out the limit.
    if (pairs > 0)
        loop.exec();
    result.seconds = double(clock.elapsed()) / 1000.0;
    const qint64 expected = qint64(pairs) * messagesPerPair;
    // Of 1000 expected with 990 echoed and 4 reordered, 6 are lost.
    result.lost = expected - result.echoed - result.reordered;
    // Comes after the figures are taken, as abort can still trigger the disconnected handlers, and
    // while the locals they use exist.
    for (Pair& pair : all)
        pair.socket->abort();
    return result;
}

} // namespace corvane::benchmark
