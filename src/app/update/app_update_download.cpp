/*
 * Downloads a file over HTTP into a new local file, following redirects itself. run() sends one
 * request per hop and waits for its end, while writeAvailable() stores the blocks that arrive in
 * between; finish() then handles the rest and turns the outcome into a return or an exception. The
 * callbacks cannot throw into the waiting coroutine, so stop() and cancel() only leave a mark and
 * abort the reply, and finish() reads those marks.
 */
#include "app_update_download.h"

#include "core/delete_later.h"
#include "core/signal_wait.h"

#include "app_update_exception.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <optional>

namespace corvane::update {

namespace {

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString addressForMessage(const QUrl& url)
{
    // User info and query can carry credentials or tokens, which should not end up in an error
    // message.
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString statusFailure(int status)
{
    return QStringLiteral("Download failed with HTTP %1.").arg(status);
}

int statusOf(const QNetworkReply& reply)
{
    // Gives 0 when no HTTP answer came, which the range checks for 200-299 then reject.
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Later, from the event loop: a reply aborted inside one of its own signals
// would resume the waiting coroutine under the feet of the signal's handler.
void abortLater(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (!reply->isFinished())
                reply->abort();
        },
        Qt::QueuedConnection);
}

// Where a redirect answer points, resolved against the address asked for.
std::optional<QUrl> redirectTarget(const QNetworkReply& reply, const QUrl& from)
{
    const int status = statusOf(reply);
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    const QUrl target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // Other 3xx codes, and a redirect without a target, count as the final answer and end as an
    // HTTP failure.
    if (!redirect || target.isEmpty())
        return std::nullopt;
    return from.resolved(target);
}

} // namespace

// The state of one run(). It lives in the coroutine's frame and the readyRead handler refers to
// it, so the handler must be disconnected before the frame ends.
struct AppUpdateDownload::Transfer {
    QFile file;
    qint64 fallbackSize = 0;
    qint64 expectedSize = 0;
    qint64 received = 0;
    bool headTaken = false;
    bool stopped = false;
    std::optional<QString> failure;
    ProgressCallback onProgress;
    // The request under way (one per redirect) and whether it has ended.
    QNetworkReply* reply = nullptr;
    bool replyEnded = false;
};

AppUpdateDownload::AppUpdateDownload(QNetworkAccessManager& network, Limits limits, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_limits(limits)
{
}

AppUpdateDownload::~AppUpdateDownload() = default;

// Going from http to https is allowed, from https to http is not, and a target with any other
// scheme is refused.
bool AppUpdateDownload::isAllowedRedirect(const QUrl& from, const QUrl& to)
{
    const bool downgrade = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
    return isWebScheme(to) && !downgrade;
}

// targetPath must not exist yet, and onProgress must be callable, as it is called without a test.
// fallbackSize serves as the total when the server announces none.
QCoro::Task<> AppUpdateDownload::run(QUrl url, QString targetPath, qint64 fallbackSize, ProgressCallback onProgress)
{
    if (!isWebScheme(url))
        throw AppUpdateException(
            QStringLiteral("The update address is no web address: %1").arg(addressForMessage(url)));

    Transfer transfer;
    transfer.file.setFileName(targetPath);
    transfer.fallbackSize = fallbackSize;
    transfer.onProgress = std::move(onProgress);
    // Redirects are followed here, one request each: every hop is checked.
    QUrl current = url;
    // With a limit of 3, the answers at counts 0, 1 and 2 are followed and a fourth redirect, at
    // count 3, throws.
    for (int redirects = 0;; ++redirects) {
        // Catches a cancel made before the first request, when there was no reply to abort.
        if (m_cancelled)
            throw AppUpdateCancelledException();
        QNetworkRequest request(current);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Qt restarts this limit whenever data moves, for the head and the
        // body.
        request.setTransferTimeout(static_cast<int>(m_limits.stall.count()));
        const core::DeleteLaterPointer<QNetworkReply> reply(m_network.get(request));
        transfer.reply = reply.get();
        transfer.replyEnded = false;
        m_reply = reply.get();
        connect(reply.get(), &QNetworkReply::readyRead, this, [this, &transfer] { writeAvailable(transfer); });

        co_await core::waitForReplyEnd(reply.get());

        // No more blocks may come in through the signal: finish() reads what is left, and a
        // followed redirect gets a new reply.
        reply->disconnect(this);
        transfer.replyEnded = true;
        const std::optional<QUrl> target = redirectTarget(*reply, current);
        // After a cancel or a failure even a redirect goes on to finish(), which throws the
        // matching exception.
        if (target && !m_cancelled && !transfer.failure) {
            if (redirects >= m_limits.maximumRedirects)
                throw AppUpdateException(
                    QStringLiteral("The download was redirected more than %1 times.").arg(m_limits.maximumRedirects));
            if (!isAllowedRedirect(current, *target))
                throw AppUpdateException(
                    QStringLiteral("The download was redirected to an address that is not allowed: %1")
                        .arg(addressForMessage(*target)));
            current = *target;
            continue;
        }
        // From here on cancel() does nothing.
        m_ended = true;
        finish(transfer, *reply);
        co_return;
    }
}

void AppUpdateDownload::finish(Transfer& transfer, const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    // What is left, and the head of an empty body, which brought no block.
    if (!m_cancelled && !transfer.failure && error == QNetworkReply::NoError)
        writeAvailable(transfer);
    // Flushing brings out write errors that buffering had hidden. The error text is read before
    // close(), which may clear it.
    const bool flushed = !transfer.file.isOpen() || transfer.file.flush();
    const QString fileError = transfer.file.errorString();
    transfer.file.close();

    // These two checks come before the network error: cancel() and stop() abort the reply, and the
    // resulting OperationCanceledError would otherwise be reported as a stall.
    if (m_cancelled)
        throw AppUpdateCancelledException();
    if (transfer.failure)
        throw AppUpdateException(*transfer.failure);
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw AppUpdateException(QStringLiteral("The download stalled: no data for %1 seconds.")
                                     .arg(std::chrono::duration_cast<std::chrono::seconds>(m_limits.stall).count()));
    // The content and server errors stand for the answer's status; the
    // others mean that no usable answer came.
    const bool answered = error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    const int status = statusOf(reply);
    if (answered && status != 0 && (status < 200 || status > 299))
        throw AppUpdateException(statusFailure(status));
    if (error != QNetworkReply::NoError)
        throw AppUpdateException(
            QStringLiteral("The download from %1 failed: %2").arg(addressForMessage(reply.url()), reply.errorString()));
    if (!transfer.headTaken)
        throw AppUpdateException(statusFailure(status));
    if (!flushed)
        throw AppUpdateException(QStringLiteral("The download cannot be written: %1").arg(fileError));
}

void AppUpdateDownload::cancel()
{
    if (m_ended || m_cancelled)
        return;
    // The mark takes effect at once and blocks are dropped from now on, while the abort itself
    // waits for the event loop.
    m_cancelled = true;
    if (m_reply)
        abortLater(m_reply.data());
}

void AppUpdateDownload::stop(Transfer& transfer, const QString& failure)
{
    // The first failure wins; a later one does not replace its message.
    if (transfer.stopped)
        return;
    transfer.stopped = true;
    transfer.failure = failure;
    abortLater(transfer.reply);
}

bool AppUpdateDownload::takeHead(Transfer& transfer)
{
    const int status = statusOf(*transfer.reply);
    if (status < 200 || status > 299) {
        stop(transfer, statusFailure(status));
        return false;
    }
    const qint64 announced = transfer.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // A missing length reads as 0 and selects the fallback size.
    transfer.expectedSize = announced > 0 ? announced : transfer.fallbackSize;
    // NewOnly makes the open fail when the file already exists, so nothing is overwritten.
    if (!transfer.file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        stop(transfer, QStringLiteral("The download cannot be written: %1").arg(transfer.file.errorString()));
        return false;
    }
    transfer.headTaken = true;
    // Reported before any data, so an empty body gives one report too.
    transfer.onProgress(0, transfer.expectedSize);
    return true;
}

void AppUpdateDownload::writeAvailable(Transfer& transfer)
{
    if (m_cancelled || transfer.stopped) {
        // Read and thrown away, so that data arriving before the abort does not pile up in the
        // reply.
        transfer.reply->readAll();
        return;
    }
    const int status = statusOf(*transfer.reply);
    // Until its end, only an answer of 200-299 holds the file; a redirect
    // does not, and the end reports every other status.
    if (!transfer.replyEnded && (status < 200 || status > 299)) {
        transfer.reply->readAll();
        // An error status ends the transfer without waiting for the rest of the error page.
        if (status >= 400)
            stop(transfer, statusFailure(status));
        return;
    }
    if (!transfer.headTaken && !takeHead(transfer))
        return;
    const QByteArray block = transfer.reply->readAll();
    // Happens when finish() finds nothing left; returning avoids a repeated progress report.
    if (block.isEmpty())
        return;
    // A short write counts as a failure too, for instance when the disk fills up.
    if (transfer.file.write(block) != block.size()) {
        stop(transfer, QStringLiteral("The download cannot be written: %1").arg(transfer.file.errorString()));
        return;
    }
    transfer.received += block.size();
    transfer.onProgress(transfer.received, transfer.expectedSize);
}

} // namespace corvane::update

#include "moc_app_update_download.cpp"
