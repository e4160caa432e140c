#pragma once

#include "backend_http_client.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QUrl>

#include <chrono>
#include <optional>

namespace corvane::session {

// Fetches the version manifests of the product homepage (the app's, the
// editor extension's, the cv tool's) for the version checks of the app and
// of the workspace's tools. Each fetch is one GET within the time limit.
class HomepageManifestClient final {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::seconds(8);

    explicit HomepageManifestClient(std::chrono::milliseconds timeLimit = defaultTimeLimit);
    Q_DISABLE_COPY_MOVE(HomepageManifestClient)

    // The JSON object of a 200 answer. Any other status, and a body that is
    // JSON but no object, give none: the homepage simply has no manifest
    // there. Raises for the caller to log: BackendTransportError
    // when no answer comes (no connection, the time limit ran out),
    // core::JsonFormatError when a 200 body is not JSON.
    QCoro::Task<std::optional<QJsonObject>> fetch(QUrl url);

private:
    BackendHttpClient m_http;
};

} // namespace corvane::session
