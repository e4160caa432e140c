/*
 * Fetches a manifest through its own BackendHttpClient and lets the exceptions of the request and
 * of the parser pass to the caller.
 */
#include "homepage_manifest_client.h"

#include "core/json_reader.h"

namespace corvane::session {

HomepageManifestClient::HomepageManifestClient(std::chrono::milliseconds timeLimit)
    : m_http(timeLimit)
{
}

QCoro::Task<std::optional<QJsonObject>> HomepageManifestClient::fetch(QUrl url)
{
    const BackendAnswer answer = co_await m_http.send(QByteArrayLiteral("GET"), url, {});
    // Checked before parsing, so that an error page in HTML gives none and not a format error.
    if (answer.status != 200)
        co_return std::nullopt;
    const QJsonValue manifest = core::JsonReader::parseAnyJson(answer.body);
    if (!manifest.isObject())
        co_return std::nullopt;
    co_return manifest.toObject();
}

} // namespace corvane::session
