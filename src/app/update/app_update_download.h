#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace corvane::update {

// Streams one update download into a file, block by block, so the file is
// never held in memory whole. Redirects are followed a few times, only to
// http and https and never from https down to http. A download that gets no
// data for the stall limit, while waiting for the answer or within the body,
// fails.
class AppUpdateDownload final : public QObject {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds stall = std::chrono::seconds(30);
        int maximumRedirects = 5;
    };
    // Bytes written so far and the expected size.
    using ProgressCallback = std::function<void(qint64 receivedBytes, qint64 totalBytes)>;

    AppUpdateDownload(QNetworkAccessManager& network, Limits limits, QObject* parent = nullptr);
    ~AppUpdateDownload() override;
    Q_DISABLE_COPY_MOVE(AppUpdateDownload)

    // GETs the address into a new file at the target path. The expected size
    // is the answer's content length when above 0, else the fallback size.
    // The callback hears once when the answer's head arrived (0 bytes), then
    // once for every block written. Raises AppUpdateCancelledException after
    // cancel(), AppUpdateException for every other failure ("Download failed
    // with HTTP 404." for a status outside 200-299).
    QCoro::Task<> run(QUrl url, QString targetPath, qint64 fallbackSize, ProgressCallback onProgress);

    // Stops the download at once: no further block is written. Does nothing
    // once the download has ended.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

    // http and https only, and never from https to http.
    static bool isAllowedRedirect(const QUrl& from, const QUrl& to);

private:
    struct Transfer;
    // Records the failure, ignores what still arrives and aborts the reply.
    void stop(Transfer& transfer, const QString& failure);
    bool takeHead(Transfer& transfer);
    void writeAvailable(Transfer& transfer);
    // The outcome once the last answer has ended: raises unless the file is
    // complete.
    void finish(Transfer& transfer, const QNetworkReply& reply);

    QNetworkAccessManager& m_network;
    Limits m_limits;
    QPointer<QNetworkReply> m_reply;
    bool m_cancelled = false;
    bool m_ended = false;
};

} // namespace corvane::update
