/*
 * Builds the bytes of an HTTP/1.1 request head and tells whether a request may be repeated.
 * encodeHead() returns them only after the method, the target and each header have passed their
 * checks, so an error leaves no partial head behind. The framing line comes last and follows from
 * the kind of body.
 */
#include "http_client_request.h"

#include "head_writer.h"
#include "header_validation.h"
#include "http_client_error.h"

#include <algorithm>

namespace corvane::net {

namespace {

bool isRequestFramingHeader(QByteArrayView name)
{
    return isOneOfNames(name, { "content-length", "transfer-encoding", "connection", "keep-alive" });
}

bool methodExpectsBody(QByteArrayView method)
{
    return isOneOfNames(method, { "POST", "PUT", "PATCH" });
}

QByteArray hostHeader(const QString& host, quint16 port)
{
    // A colon means an IPv6 address, which needs brackets to keep the port apart: "::1" with port
    // 8080 gives "[::1]:8080". Port 80 is the default for HTTP and is left out.
    QByteArray value = host.contains(QLatin1Char(':')) ? '[' + host.toLatin1() + ']' : host.toLatin1();
    if (port != 80)
        value += ':' + QByteArray::number(port);
    return value;
}

} // namespace

QByteArray HttpClientRequest::encodeHead() const
{
    using Kind = HttpClientError::Kind;
    if (!isHttpToken(method))
        throw HttpClientError(Kind::invalidRequest, QStringLiteral("Invalid request method."));
    if (!isValidOriginFormTarget(target))
        throw HttpClientError(Kind::invalidRequest, QStringLiteral("Invalid request target."));

    if (bodyStream && !body.isEmpty())
        throw HttpClientError(Kind::invalidRequest, QStringLiteral("A request has one body."));
    qsizetype size = method.size() + target.size() + 64;
    // The 4 is for the colon and space after the name and the line end.
    for (const auto& [name, value] : headers)
        size += name.size() + value.size() + 4;
    HeadWriter writer(size);
    writer << method << ' ' << target << " HTTP/1.1\r\n";
    const bool hasHost = std::any_of(
        headers.cbegin(), headers.cend(), [](const auto& header) { return isOneOfNames(header.first, { "host" }); });
    if (!hasHost)
        writer << "Host: " << hostHeader(host, port) << "\r\n";
    for (const auto& [name, value] : headers) {
        if (!isHttpToken(name))
            throw HttpClientError(Kind::invalidRequest, QStringLiteral("Invalid request header name."));
        if (!isValidHeaderValue(value))
            throw HttpClientError(
                Kind::invalidRequest, QStringLiteral("Invalid value of the request header %1.").arg(name));
        // Skipped only after the checks above, so a bad value raises even in a header that is not
        // sent.
        if (isRequestFramingHeader(name))
            continue;
        writer << name << ": " << value << "\r\n";
    }
    // This asks whether a length is known, not whether it is above zero: a known 0 is sent as
    // "Content-Length: 0".
    if (bodyStream && bodyLength) {
        writer << "Content-Length: ";
        writer.writeDecimal(*bodyLength);
        writer << "\r\n";
    } else if (bodyStream) {
        writer << "Transfer-Encoding: chunked\r\n";
    } else if (!body.isEmpty() || methodExpectsBody(method)) {
        // An empty POST says "Content-Length: 0", while a GET without a body gets no framing line.
        writer << "Content-Length: ";
        writer.writeDecimal(body.size());
        writer << "\r\n";
    }
    writer << "\r\n";
    return writer.take();
}

bool HttpClientRequest::isIdempotent() const
{
    // A streamed body cannot be read twice.
    return !bodyStream && isOneOfNames(method, { "GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE" });
}

} // namespace corvane::net
