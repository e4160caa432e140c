/*
 * Turns an answer into the bytes that go on the wire. The factories fill in a status, a
 * Content-Type and an encoded body; encodeHead() and encodeStreamHead() then build a head in one
 * fixed order: status line, the handler's headers, at most one framing header, the Connection
 * header and the blank line. The handler's own framing headers are skipped on the way, so they
 * cannot contradict the ones written here. encode() joins encodeHead() and sentBody(), which must
 * be given the same headRequest.
 */
#include "http_response.h"

#include "head_writer.h"
#include "header_validation.h"

#include "core/qb_logger.h"

#include <QJsonDocument>

#include <algorithm>

#include <http_parser.h>

namespace corvane::net {

namespace {

bool isValidHeader(const QByteArray& name, const QByteArray& value)
{
    return isHttpToken(name) && isValidHeaderValue(value);
}

bool isAnswerFramingHeader(QByteArrayView name)
{
    return isOneOfNames(name, { "content-length", "transfer-encoding", "connection" });
}

QByteArrayView reasonPhrase(int status)
{
    const char* phrase = http_status_str(static_cast<http_status>(status));
    // A status that http-parser does not list goes out with an empty phrase: 799 gives "HTTP/1.1
    // 799 ", with the space before the phrase kept, as the status line's syntax requires.
    if (!phrase || phrase[0] == '<') // "<unknown>"
        return {};
    return phrase;
}

bool isDigits(const QByteArray& text)
{
    // all_of() is true for an empty range, so emptiness is ruled out first.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

HttpResponse HttpResponse::text(int status, const QString& body, QByteArray contentType)
{
    return { status, { { QByteArrayLiteral("Content-Type"), std::move(contentType) } }, body.toUtf8() };
}

HttpResponse HttpResponse::html(int status, const QString& body)
{
    return text(status, body, QByteArrayLiteral("text/html; charset=utf-8"));
}

HttpResponse HttpResponse::json(int status, const QJsonDocument& body)
{
    return { status, { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8") } },
        body.toJson(QJsonDocument::Compact) };
}

QByteArray HttpResponse::header(QByteArrayView name) const
{
    return findHeader(headers, name);
}

qsizetype HttpResponse::headSize() const
{
    // An estimate, not the exact size: 128 stands for the status line, framing and Connection
    // headers, 4 for the colon, blank and line break of each header. Headers that are dropped
    // later count too.
    qsizetype size = 128;
    for (const auto& [name, value] : headers)
        size += name.size() + value.size() + 4;
    return size;
}

void HttpResponse::writeStatusAndHeaders(HeadWriter& out) const
{
    out << "HTTP/1.1 ";
    out.writeDecimal(status);
    out << ' ' << reasonPhrase(status) << "\r\n";
    for (const auto& [name, value] : headers) {
        if (isAnswerFramingHeader(name))
            continue;
        // A bad header is dropped alone and the answer still goes out. Its name is percent-encoded
        // for the log, so that a line break in it cannot start a new log line.
        if (!isValidHeader(name, value)) {
            core::QbLogger::error(QStringLiteral("[HttpServer] Left out a response header that is not valid HTTP: ")
                + QString::fromLatin1(name.toPercentEncoding()));
            continue;
        }
        out << name << ": " << value << "\r\n";
    }
}

void HttpResponse::writeConnection(HeadWriter& out, ConnectionHeader connection)
{
    if (connection == ConnectionHeader::close)
        out << "Connection: close\r\n";
    else if (connection == ConnectionHeader::keepAlive)
        out << "Connection: keep-alive\r\n";
    // This blank line ends the head, also for ConnectionHeader::none, so nothing may be written to
    // the head after this call.
    out << "\r\n";
}

QByteArray HttpResponse::encode(bool headRequest, ConnectionHeader connection) const
{
    QByteArray out = encodeHead(headRequest, connection);
    out += sentBody(headRequest);
    return out;
}

QByteArray HttpResponse::sentBody(bool headRequest) const
{
    const bool noBodyStatus = status == 204 || status == 304;
    return headRequest || noBodyStatus ? QByteArray() : body;
}

QByteArray HttpResponse::encodeHead(bool headRequest, ConnectionHeader connection) const
{
    HeadWriter writer(headSize());
    writeStatusAndHeaders(writer);

    // The length a HEAD (or 304) answer announces may come from the handler,
    // which knows the length of the body it did not send.
    if (status == 204) {
        // No length at all.
    } else if ((headRequest || status == 304) && body.isEmpty()) {
        // bodyLength comes before the handler's Content-Length. For a HEAD request, a handler's "
        // 512 " is trimmed and sent as 512, while "+512" is not all digits and becomes 0; a 304
        // then announces no length at all.
        const QByteArray givenLength = bodyLength ? QByteArray::number(*bodyLength)
            : bodyStream                          ? QByteArray()
                                                  : header("content-length").trimmed();
        if (isDigits(givenLength))
            writer << "Content-Length: " << givenLength << "\r\n";
        else if (status != 304 && !bodyStream) // a stream's length is not known
            writer << "Content-Length: 0\r\n";
    } else {
        // Also reached by a HEAD or 304 answer whose body is set: its size is announced although
        // sentBody() returns nothing.
        writer << "Content-Length: ";
        writer.writeDecimal(body.size());
        writer << "\r\n";
    }

    writeConnection(writer, connection);
    return writer.take();
}

QByteArray HttpResponse::encodeStreamHead(ConnectionHeader connection, Framing framing) const
{
    HeadWriter writer(headSize());
    writeStatusAndHeaders(writer);
    // untilClose writes no framing header: the client takes the end of the connection as the end
    // of the body. With Framing::length the caller must have set bodyLength, else the head
    // announces 0.
    if (framing == Framing::length) {
        writer << "Content-Length: ";
        writer.writeDecimal(bodyLength.value_or(0));
        writer << "\r\n";
    } else if (framing == Framing::chunked) {
        writer << "Transfer-Encoding: chunked\r\n";
    }
    writeConnection(writer, connection);
    return writer.take();
}

} // namespace corvane::net
