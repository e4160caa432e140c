#include "http_client_request.h"

#include "header_validation.h"
#include "http_client_error.h"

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

    QByteArray head = method + ' ' + target + " HTTP/1.1\r\n";
    bool hasHost = false;
    QByteArray lines;
    for (const auto& [name, value] : headers) {
        if (!isHttpToken(name))
            throw HttpClientError(Kind::invalidRequest, QStringLiteral("Invalid request header name."));
        if (!isValidHeaderValue(value))
            throw HttpClientError(
                Kind::invalidRequest, QStringLiteral("Invalid value of the request header %1.").arg(name));
        if (isFramingHeader(name))
            continue;
        hasHost = hasHost || name.compare("host", Qt::CaseInsensitive) == 0;
        lines += name + ": " + value + "\r\n";
    }
    if (!hasHost)
        head += "Host: " + hostHeader(host, port) + "\r\n";
    head += lines;
    if (!body.isEmpty() || methodExpectsBody(method))
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "\r\n";
    return head + body;
}

bool HttpClientRequest::isIdempotent() const
{
    return isOneOfNames(method, { "GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE" });
}

} // namespace corvane::net
