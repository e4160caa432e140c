/*
 * Sends raw bytes over a TCP socket and cuts the incoming stream into HTTP answers. Whatever
 * arrives is appended to one buffer, and the parser removes an answer from it only once that
 * answer is complete, so partial or pipelined data stays for the next read. The waiting methods
 * poll while the event loop runs and move new socket data into the same buffer.
 */
#include "raw_http_client.h"

#include <QTest>

namespace corvane::testing {

// The first match wins when a header occurs twice; a missing one gives an empty array, which
// hasHeader tells apart from an empty value.
QByteArray RawHttpClient::Answer::header(QByteArrayView name) const
{
    for (const auto& [headerName, value] : headers) {
        if (QByteArrayView(headerName).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RawHttpClient::Answer::hasHeader(QByteArrayView name) const
{
    return std::any_of(headers.cbegin(), headers.cend(),
        [name](const auto& header) { return QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0; });
}

bool RawHttpClient::connectTo(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 5000);
}

void RawHttpClient::send(const QByteArray& bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

// A timeout returns nothing but keeps the bytes received so far, so a later call can still
// complete the answer.
std::optional<RawHttpClient::Answer> RawHttpClient::read(bool headRequest, int timeoutMs)
{
    std::optional<Answer> answer;
    [[maybe_unused]] const bool complete = QTest::qWaitFor(
        [&] {
            m_buffer += m_socket.readAll();
            answer = takeAnswer(headRequest);
            return answer.has_value();
        },
        timeoutMs);
    return answer;
}

// Parses from the start of the buffer on each call and changes it only on success, which makes
// repeated calls on a growing buffer harmless.
std::optional<RawHttpClient::Answer> RawHttpClient::takeAnswer(bool headRequest)
{
    const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return on the lines, which the trimming below
    // removes.
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    Answer answer;
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() < 2 || !statusLine.first().startsWith("HTTP/1."))
        return std::nullopt;
    answer.status = statusLine.at(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        answer.headers.append({ lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed() });
    }
    // These answers end with their head whatever their headers say, so a HEAD answer with a
    // content-length does not wait for a body.
    const bool noBody = headRequest || answer.status < 200 || answer.status == 204 || answer.status == 304;
    if (!noBody && answer.header("transfer-encoding").compare("chunked", Qt::CaseInsensitive) == 0) {
        // Chunks (no extensions, no trailers), until the last one of size 0.
        qsizetype at = headEnd + 4;
        while (true) {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n", at);
            if (lineEnd < 0)
                return std::nullopt;
            bool ok = false;
            const qsizetype size = m_buffer.mid(at, lineEnd - at).toLongLong(&ok, 16);
            // The size line, the data and the closing line break must all be there. For
            // "5\r\nhello\r\n" at offset 0, lineEnd is 1 and size 5, so 10 bytes are needed and
            // the next chunk starts at 10.
            if (!ok || m_buffer.size() < lineEnd + 2 + size + 2)
                return std::nullopt;
            answer.body += m_buffer.mid(lineEnd + 2, size);
            at = lineEnd + 2 + size + 2;
            if (size == 0)
                break;
        }
        m_buffer.remove(0, at);
        return answer;
    }
    if (!noBody && !answer.hasHeader("content-length")) {
        // The body runs to the end of the connection.
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            return std::nullopt;
        answer.body = m_buffer.mid(headEnd + 4);
        m_buffer.clear();
        return answer;
    }
    const qsizetype length = noBody ? 0 : answer.header("content-length").toLongLong();
    if (m_buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    answer.body = m_buffer.mid(headEnd + 4, length);
    // Bytes after this answer belong to the next one and stay in the buffer.
    m_buffer.remove(0, headEnd + 4 + length);
    return answer;
}

// Bytes left over from before the call count as noise too, so earlier answers must have been read
// first.
bool RawHttpClient::staysSilent(int ms)
{
    QTest::qWait(ms);
    m_buffer += m_socket.readAll();
    return m_buffer.isEmpty();
}

// Data that arrives before the close is kept and can still be read afterwards.
bool RawHttpClient::waitForClose(int timeoutMs)
{
    return QTest::qWaitFor(
        [this] {
            m_buffer += m_socket.readAll();
            return m_socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
}

QByteArray httpGet(const QByteArray& target, const QByteArray& extraHeaders)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

} // namespace corvane::testing
