/*
 * Builds the header lists that pass between a browser and code-server, as functions of their
 * arguments alone. There is one builder for plain HTTP requests, one for WebSockets and one for
 * the answers, and all three leave out the names in isHopByHop(). Headers that describe the public
 * address are taken from the browser's side only through publicHost() and forwardedProto(), or are
 * set from the prefix the caller gives; the exception is a browser's "x-forwarded-prefix" on an
 * HTTP request without such a prefix, which passes unchanged.
 */
#include "code_server_proxy_headers.h"

#include "net/head_writer.h"
#include "net/header_validation.h"

namespace corvane::remote {

namespace {

// Each proxy in a chain may append its value after a comma: "a.example, b.example" gives
// "a.example".
QString firstPart(const QByteArray& value)
{
    return QString::fromUtf8(value).section(QLatin1Char(','), 0, 0).trimmed();
}

} // namespace

bool CodeServerProxyHeaders::isHopByHop(QByteArrayView name)
{
    // Besides the headers of a single connection, the list holds "accept-encoding" and
    // "content-encoding". The builders below rely on that: adding or removing a name changes
    // requests, WebSockets and answers alike.
    return net::isOneOfNames(name,
        { "accept-encoding", "connection", "content-encoding", "keep-alive", "proxy-authenticate",
            "proxy-authorization", "te", "trailers", "transfer-encoding", "upgrade" });
}

std::optional<QString> CodeServerProxyHeaders::publicHost(const net::HttpRequest& request)
{
    const QByteArray forwarded = request.header("x-forwarded-host");
    if (!forwarded.trimmed().isEmpty())
        return firstPart(forwarded);
    const QString host = QString::fromUtf8(request.header("host")).trimmed();
    if (!host.isEmpty())
        return host;
    return std::nullopt;
}

QString CodeServerProxyHeaders::forwardedProto(const net::HttpRequest& request, const QString& targetScheme)
{
    const QByteArray forwarded = request.header("x-forwarded-proto");
    // Lower case lets "HTTPS" and "https" count as the same scheme; upstreamRequestHeaders()
    // compares the text with "http" exactly.
    if (!forwarded.trimmed().isEmpty())
        return firstPart(forwarded).toLower();
    if (!targetScheme.isEmpty())
        return targetScheme;
    return QStringLiteral("http");
}

CodeServerProxyHeaders::HeaderList CodeServerProxyHeaders::upstreamRequestHeaders(const net::HttpRequest& request,
    int port, const QString& proto, const std::optional<QString>& publicHost, const QString& publicPrefix)
{
    // One pass: the browser's headers without those that are left out or
    // set here, then the ones set here (each replacing the browser's).
    HeaderList headers;
    // Six is the most that is added here: encoding, host, origin, and the forwarded scheme, host
    // and prefix.
    headers.reserve(request.headers.size() + 6);
    // Asks for an unencoded body. browserResponseHeaders() drops "content-encoding", so a
    // compressed body would reach the browser with nothing to say so.
    headers.append({ QByteArrayLiteral("accept-encoding"), QByteArrayLiteral("identity") });
    for (const auto& header : request.headers) {
        const QByteArray& name = header.first;
        // Names set further down are skipped so that none is sent twice. "x-forwarded-host" and
        // "forwarded" go even when no public host is known.
        if (isHopByHop(name)
            || net::isOneOfNames(name, { "host", "origin", "x-forwarded-host", "forwarded", "x-forwarded-proto" })
            || (!publicPrefix.isEmpty() && net::isOneOfNames(name, { "x-forwarded-prefix" })))
            continue;
        headers.append(header);
    }
    net::HeadWriter loopbackWriter(16);
    loopbackWriter << "127.0.0.1:";
    loopbackWriter.writeDecimal(port);
    const QByteArray loopback = loopbackWriter.take();
    headers.append({ QByteArrayLiteral("host"), loopback });
    headers.append({ QByteArrayLiteral("origin"), "http://" + loopback });
    // Nearly always "http" (the agent serves no TLS itself): no text made for it.
    headers.append({ QByteArrayLiteral("x-forwarded-proto"),
        proto == QLatin1StringView("http") ? QByteArrayLiteral("http") : proto.toUtf8() });
    if (publicHost)
        headers.append({ QByteArrayLiteral("x-forwarded-host"), publicHost->toUtf8() });
    if (!publicPrefix.isEmpty())
        headers.append({ QByteArrayLiteral("x-forwarded-prefix"), publicPrefix.toUtf8() });
    return headers;
}

CodeServerProxyHeaders::HeaderList CodeServerProxyHeaders::upstreamWebSocketHeaders(
    const net::HttpRequest& request, const QString& proto, const QString& publicPrefix)
{
    HeaderList headers;
    headers.append({ QByteArrayLiteral("x-forwarded-proto"), proto.toUtf8() });
    if (!publicPrefix.isEmpty())
        headers.append({ QByteArrayLiteral("x-forwarded-prefix"), publicPrefix.toUtf8() });
    // The "sec-websocket-" headers, such as the key, belong to the browser's own handshake; the
    // connection to code-server makes a separate one. The browser's forwarded headers are skipped,
    // or the joining below would append them to the values set above.
    for (const auto& [name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        if (lower == "host" || isHopByHop(lower) || lower.startsWith("sec-websocket-")
            || net::isOneOfNames(
                lower, { "origin", "x-forwarded-host", "forwarded", "x-forwarded-proto", "x-forwarded-prefix" }))
            continue;
        // Two headers "X-A: 1" and "x-a: 2" become one "X-A: 1, 2": the first spelling and place
        // stay.
        const auto known = std::find_if(headers.begin(), headers.end(),
            [&lower](const auto& header) { return header.first.compare(lower, Qt::CaseInsensitive) == 0; });
        if (known != headers.end())
            known->second += ", " + value;
        else
            headers.append({ name, value });
    }
    return headers;
}

QStringList CodeServerProxyHeaders::requestedSubprotocols(const net::HttpRequest& request)
{
    QStringList protocols;
    for (const auto& [name, value] : request.headers) {
        if (name.compare("sec-websocket-protocol", Qt::CaseInsensitive) != 0)
            continue;
        // The names may come in one header or several: "a, b" and then "c" give a, b, c. Empty
        // parts are dropped, duplicates stay.
        for (const QByteArray& part : value.split(',')) {
            const QString protocol = QString::fromLatin1(part.trimmed());
            if (!protocol.isEmpty())
                protocols.append(protocol);
        }
    }
    return protocols;
}

CodeServerProxyHeaders::HeaderList CodeServerProxyHeaders::browserResponseHeaders(
    const HeaderList& upstream, const std::function<QString(const QString&)>& rewriteLocation)
{
    HeaderList headers;
    headers.reserve(upstream.size());
    // Order and repeated names are kept, which matters for "set-cookie", whose values cannot be
    // joined into one header. The rewrite must be callable once a "location" occurs.
    for (const auto& header : upstream) {
        if (isHopByHop(header.first))
            continue;
        if (net::isOneOfNames(header.first, { "location" }))
            headers.append({ header.first, rewriteLocation(QString::fromUtf8(header.second)).toUtf8() });
        else
            headers.append(header);
    }
    return headers;
}

} // namespace corvane::remote
