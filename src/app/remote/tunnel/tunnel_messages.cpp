/*
 * Builds the JSON messages the tunnel sends and converts parts of those it receives: headers,
 * Base64 payloads and request paths. The functions share no state. decodeHeaders() gives the list
 * that filterRequestHeaders() takes, while response headers are tested one name at a time. The
 * replay gets its request target from localTarget(), and its answer starts from the text of
 * httpResponse().
 */
#include "tunnel_messages.h"

#include "core/json_format_error.h"
#include "core/json_reader.h"
#include "net/header_validation.h"

#include <QJsonObject>

namespace corvane::remote {

namespace {

// Bytes outside visible ASCII as "%" and two hexadecimal digits; escapes
// already in the text stay as they are.
QByteArray encodeInvisible(const QByteArray& bytes)
{
    QByteArray encoded;
    encoded.reserve(bytes.size());
    for (const char c : bytes) {
        // A plain char may be signed; the cast keeps bytes from 0x80 up positive for the range
        // test and the hexadecimal form.
        const auto byte = static_cast<unsigned char>(c);
        // Space and DEL fall outside the range; "%" is inside it, so a "%20" in the path is not
        // encoded twice.
        if (byte > 0x20 && byte < 0x7F) {
            encoded.append(c);
        } else {
            encoded.append('%');
            // The padding keeps two digits for small values: a line feed becomes "%0A", not "%A".
            encoded.append(QByteArray::number(byte, 16).rightJustified(2, '0').toUpper());
        }
    }
    return encoded;
}

} // namespace

core::OrderedJsonObject TunnelMessages::httpResponse(
    const QString& id, int status, const core::OrderedJsonObject& headers)
{
    core::OrderedJsonObject message;
    message.insert(QStringLiteral("type"), QStringLiteral("http_response"));
    message.insert(QStringLiteral("id"), id);
    message.insert(QStringLiteral("status"), status);
    message.insert(QStringLiteral("headers"), headers);
    // "body" and "end" must stay last, in this order and with these values: TunnelHttpResponseText
    // cuts exactly this ending off the text to put the Base64 body in its place.
    message.insert(QStringLiteral("body"), QJsonValue(QJsonValue::Null));
    message.insert(QStringLiteral("end"), true);
    return message;
}

core::OrderedJsonObject TunnelMessages::webSocketOpen(const QString& id)
{
    core::OrderedJsonObject message;
    message.insert(QStringLiteral("type"), QStringLiteral("ws_open"));
    message.insert(QStringLiteral("id"), id);
    return message;
}

core::OrderedJsonObject TunnelMessages::webSocketFrame(const QString& id, bool text, const QByteArray& payload)
{
    core::OrderedJsonObject message;
    message.insert(QStringLiteral("type"), QStringLiteral("ws_frame"));
    message.insert(QStringLiteral("id"), id);
    message.insert(QStringLiteral("opcode"), text ? QStringLiteral("text") : QStringLiteral("binary"));
    // Text frames are Base64 too, and an empty payload is an empty text, not null.
    message.insert(QStringLiteral("payload"), QString::fromLatin1(payload.toBase64()));
    return message;
}

core::OrderedJsonObject TunnelMessages::webSocketClose(const QString& id, const std::optional<QString>& reason)
{
    core::OrderedJsonObject message;
    message.insert(QStringLiteral("type"), QStringLiteral("ws_close"));
    message.insert(QStringLiteral("id"), id);
    // An empty reason is still written; only an absent one leaves the member out.
    if (reason)
        message.insert(QStringLiteral("reason"), *reason);
    return message;
}

core::OrderedJsonObject TunnelMessages::pong()
{
    core::OrderedJsonObject message;
    message.insert(QStringLiteral("type"), QStringLiteral("pong"));
    return message;
}

TunnelMessages::HeaderList TunnelMessages::decodeHeaders(const QJsonValue& value)
{
    HeaderList headers;
    // Headers of another kind, or none at all, count as an empty list rather than an error.
    if (!value.isObject())
        return headers;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        headers.append({ it.key(), core::JsonReader::textForm(it.value()) });
    return headers;
}

TunnelMessages::HeaderList TunnelMessages::filterRequestHeaders(const HeaderList& headers)
{
    HeaderList kept;
    for (const auto& [name, value] : headers) {
        // The lowercase copy serves the comparison alone, as startsWith() minds case; kept headers
        // retain their spelling. An "accept-encoding" let through here would replace the
        // "identity" that the replay sets, because there a later header of the same name wins.
        const QByteArray lower = name.toLower().toUtf8();
        if (lower.startsWith("sec-websocket-")
            || net::isOneOfNames(lower,
                { "accept-encoding", "connection", "content-length", "forwarded", "host", "keep-alive",
                    "proxy-authenticate", "proxy-authorization", "te", "trailers", "transfer-encoding", "upgrade",
                    "x-forwarded-host" }))
            continue;
        kept.append({ name, value });
    }
    return kept;
}

bool TunnelMessages::shouldForwardResponseHeader(QByteArrayView name)
{
    // "content-length" would not fit a body that travels as Base64 inside the message, and names
    // such as "connection" concern a single HTTP connection.
    return !net::isOneOfNames(name,
        { "connection", "content-encoding", "content-length", "keep-alive", "proxy-authenticate", "proxy-authorization",
            "te", "trailers", "transfer-encoding", "upgrade" });
}

bool TunnelMessages::requestMayHaveBody(const QString& method)
{
    // Methods outside this list, unknown ones included, count as able to carry a body.
    return !net::isOneOfNames(method.toUtf8(), { "GET", "HEAD", "OPTIONS", "TRACE" });
}

QByteArray TunnelMessages::decodeBase64(QByteArray text)
{
    // Decoded in place: the bytes take the text's room, with no second copy.
    // The URL alphabet is read where the text holds its own characters.
    const bool url = text.contains('-') || text.contains('_');
    // Text with characters of both alphabets, such as "+" and "-", is read as URL Base64 and fails
    // at the "+". Without the abort option Qt would skip invalid characters and return wrong
    // bytes.
    QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(std::move(text),
        (url ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw core::JsonFormatError(QStringLiteral("The payload is not Base64."));
    return std::move(*result);
}

std::optional<QByteArray> TunnelMessages::localTarget(const QString& path)
{
    if (path.isEmpty())
        return QByteArrayLiteral("/");
    // The replay turns this nullopt into an error, which ends as a 502 answer.
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // "/a b?x=1" becomes "/a%20b?x=1"; characters beyond ASCII are encoded byte by byte from their
    // UTF-8 form.
    return encodeInvisible(path.toUtf8());
}

} // namespace corvane::remote
