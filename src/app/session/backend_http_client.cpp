/*
 * Sends one HTTP request and suspends until its reply ends, be it by an answer, a network error or
 * an abort. While it waits, a deadline timer and two size checks may abort the reply and note the
 * reason in a local Cut. Afterwards send() turns that reason, a missing status, a refused redirect
 * or too large a body into BackendTransportError, and gives any other answer back with its status
 * and body. What is needed after the wait lives in the coroutine frame, not in the client.
 */
#include "backend_http_client.h"

#include "core/delete_later.h"
#include "core/signal_wait.h"

#include "backend_transport_error.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace corvane::session {

namespace {

QString displayed(const QUrl& url)
{
    // The result goes into error texts, so the parts that can carry credentials are left out.
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Why a request ended without an answer the caller may read.
enum class Cut { none, deadline, tooLarge };

QString describeFailure(const QNetworkReply& reply, const QUrl& url, Cut cut, qint64 maxAnswerBytes)
{
    const QString where = displayed(url);
    // The noted reason is asked before the reply's own error, because abort() leaves a general
    // "canceled" error there.
    if (cut == Cut::tooLarge)
        return QStringLiteral("The answer of %1 is larger than %2 bytes.").arg(where).arg(maxAnswerBytes);
    if (cut == Cut::deadline || reply.error() == QNetworkReply::TimeoutError)
        return QStringLiteral("The request to %1 timed out.").arg(where);
    if (reply.error() == QNetworkReply::InsecureRedirectError)
        return QStringLiteral("The request to %1 was redirected to another origin; it was not followed.").arg(where);
    return QStringLiteral("The request to %1 failed: %2").arg(where, reply.errorString());
}

} // namespace

const QByteArray BackendHttpClient::get = QByteArrayLiteral("GET");
const QByteArray BackendHttpClient::post = QByteArrayLiteral("POST");
const QByteArray BackendHttpClient::patch = QByteArrayLiteral("PATCH");

BackendHttpClient::BackendHttpClient(std::chrono::milliseconds timeLimit, qint64 maxAnswerBytes, QObject* parent)
    : QObject(parent)
    , m_network(std::make_shared<QNetworkAccessManager>())
    , m_timeLimit(timeLimit)
    , m_maxAnswerBytes(maxAnswerBytes)
{
}

QCoro::Task<BackendAnswer> BackendHttpClient::send(QByteArray method, QUrl url, Headers headers, QByteArray body)
{
    QNetworkRequest request(url);
    // Within the same origin only; a redirect elsewhere ends the request
    // before anything is sent there.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    // Nothing of the client is touched after the wait below.
    const std::shared_ptr<QNetworkAccessManager> network = m_network;
    QNetworkReply* sent = nullptr;
    // A body given with GET is not sent; PATCH takes the last branch and goes out with its body.
    if (method == "GET")
        sent = network->get(request);
    else if (method == "POST")
        sent = network->post(request, body);
    else
        sent = network->sendCustomRequest(request, method, body);
    const core::DeleteLaterPointer<QNetworkReply> reply(sent);

    // The watchers below go with this frame.
    Cut cut = Cut::none;
    // The first reason stays. It is noted before abort(), which ends the reply at once and can set
    // off further signals.
    const auto stop = [&cut, raw = reply.get()](Cut reason) {
        if (cut == Cut::none)
            cut = reason;
        raw->abort();
    };
    // Context object of the connections below, whose lambdas refer to stop and cut. Declared after
    // both, it is destroyed before them and disconnects the lambdas in time.
    QObject watchers;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &watchers, [&stop] { stop(Cut::deadline); });
    deadline.start(m_timeLimit);
    // A copy, as the client may be gone when a watcher runs.
    const qint64 cap = m_maxAnswerBytes;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &watchers, [&stop, raw = reply.get(), cap] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap)
            stop(Cut::tooLarge);
    });
    // Covers an answer that declares no length. Nothing is read before the end, so
    // bytesAvailable() is the whole body received so far.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &watchers, [&stop, raw = reply.get(), cap] {
        if (raw->bytesAvailable() > cap)
            stop(Cut::tooLarge);
    });

    // The watchers and the deadline end with this frame: not inside one of
    // their own signals.
    co_await core::waitForReplyEnd(reply.get());

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP error such as 404 also sets reply->error(), so the error alone does not decide: with
    // a valid status it is an answer for the caller. A refused redirect can have a valid status
    // too, 302 for example, and needs its own test.
    if (cut != Cut::none || !status.isValid() || reply->error() == QNetworkReply::InsecureRedirectError
        || reply->bytesAvailable() > cap)
        throw BackendTransportError(
            describeFailure(*reply, url, reply->bytesAvailable() > cap ? Cut::tooLarge : cut, cap));
    co_return BackendAnswer { status.toInt(), reply->readAll() };
}

} // namespace corvane::session

#include "moc_backend_http_client.cpp"
