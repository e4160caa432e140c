#include "http_client_request.h"

#include "header_validation.h"
#include "http_client_error.h"

#include <algorithm>

namespace corvane::net {

namespace {

bool isFramingHeader(QByteArrayView name)
{
    return isOneOfNames(name, { "content-length", "transfer-encoding", "connection", "keep-alive" });
}

bool methodExpectsBody(QByteArrayView method)
{
    return isOneOfNames(method, { "POST", "PUT", "PATCH" });
}

QByteArray hostHeader(const QString& host, quint16 port)
{
    QByteArray value = host.contains(QLatin1Char(':')) ? '[' + host.toLatin1() + ']' : host.toLatin1();
    if (port != 80)
        value += ':' + QByteArray::number(port);
    return value;
}

} // namespace

QByteArray HttpClientRequest::encode() const
{
    using Kind = HttpClientError::Kind;
    if (!isHttpToken(method))
        throw HttpClientError(Kind::invalidRequest, QStringLiteral("Invalid request method."));
    if (!isValidOriginFormTarget(target))
        throw HttpClientError(Kind::invalidRequest, QStringLiteral("Invalid request target."));

    qsizetype size = method.size() + target.size() + 64 + body.size();
    for (const auto& [name, value] : headers)
        size += name.size() + value.size() + 4;
    QByteArray out;
    out.reserve(size);
    out += method;
    out += ' ';
    out += target;
    out += " HTTP/1.1\r\n";
    const bool hasHost = std::any_of(
        headers.cbegin(), headers.cend(), [](const auto& header) { return isOneOfNames(header.first, { "host" }); });
    if (!hasHost) {
        out += "Host: ";
        out += hostHeader(host, port);
        out += "\r\n";
    }
    for (const auto& [name, value] : headers) {
        if (!isHttpToken(name))
            throw HttpClientError(Kind::invalidRequest, QStringLiteral("Invalid request header name."));
        if (!isValidHeaderValue(value))
            throw HttpClientError(
                Kind::invalidRequest, QStringLiteral("Invalid value of the request header %1.").arg(name));
        if (isFramingHeader(name))
            continue;
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    if (!body.isEmpty() || methodExpectsBody(method)) {
        out += "Content-Length: ";
        appendDecimal(out, body.size());
        out += "\r\n";
    }
    out += "\r\n";
    out += body;
    return out;
}

bool HttpClientRequest::isIdempotent() const
{
    return isOneOfNames(method, { "GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE" });
}

} // namespace corvane::net
