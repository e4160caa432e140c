#include "backend_http_client.h"

#include "backend_transport_error.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace corvane::session {

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QString describeFailure(const QNetworkReply& reply, const QUrl& url)
{
    const QString where = url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (reply.error() == QNetworkReply::OperationCanceledError || reply.error() == QNetworkReply::TimeoutError)
        return QStringLiteral("The request to %1 timed out.").arg(where);
    return QStringLiteral("The request to %1 failed: %2").arg(where, reply.errorString());
}

} // namespace

BackendHttpClient::BackendHttpClient(std::chrono::milliseconds timeLimit, QObject* parent)
    : QObject(parent)
    , m_timeLimit(timeLimit)
{
}

QCoro::Task<BackendAnswer> BackendHttpClient::send(QByteArray method, QUrl url, Headers headers, QByteArray body)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(m_timeLimit.count()));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply* sent = nullptr;
    if (method == "GET")
        sent = m_network.get(request);
    else if (method == "POST")
        sent = m_network.post(request, body);
    else
        sent = m_network.sendCustomRequest(request, method, body);
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(sent);

    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw BackendTransportError(describeFailure(*reply, url));
    co_return BackendAnswer { status.toInt(), reply->readAll() };
}

} // namespace corvane::session
