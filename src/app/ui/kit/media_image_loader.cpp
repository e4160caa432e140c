/*
 * Turns a source string into a decoded image, going through two process-wide tables keyed by that
 * string. load() answers from the cache of decoded images if it can, and otherwise gets the result
 * through the table of running loads. The load behind it fetches by the kind of source and puts a
 * good result into the cache before it answers.
 */
#include "media_image_loader.h"

#include "asset_images.h"

#include "core/delete_later.h"
#include "core/qb_logger.h"
#include "core/shared_load.h"
#include "core/signal_wait.h"

#include <QCache>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

namespace corvane::ui {

namespace {

QPointer<QNetworkAccessManager>& networkManager()
{
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

QNetworkAccessManager* ensureNetworkManager()
{
    // The manager is created on first need and belongs to the application object. Because the
    // static pointer is guarded, a manager that was destroyed reads as null here and is replaced.
    if (!networkManager())
        networkManager() = new QNetworkAccessManager(QCoreApplication::instance());
    return networkManager();
}

// Decoded images by source; the cost of each is its size in KiB.
QCache<QString, QImage>& decodedImages()
{
    static QCache<QString, QImage> cache(MediaImageLoader::cacheLimitKiB);
    return cache;
}

// The loads that run now, by source; later loads of a source join its
// running one.
core::SharedLoad<QImage, QString>& runningImageLoads()
{
    static core::SharedLoad<QImage, QString> loads(core::SharedLoadResult::dropped);
    return loads;
}

QCoro::Task<QImage> fetchMediaImage(QString source)
{
    if (source.startsWith(QLatin1String("assets/")))
        co_return AssetImages::load(source);
    if (source.startsWith(QLatin1String("file://")))
        co_return QImage(QUrl(source).toLocalFile());

    const QUrl url(source);
    // A bare path or another scheme ends here with a null image, before a request is made.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        co_return QImage();
    QNetworkRequest request(url);
    request.setTransferTimeout(MediaImageLoader::transferTimeoutMs);
    const core::DeleteLaterPointer<QNetworkReply> reply(ensureNetworkManager()->get(request));
    co_await core::waitForReplyEnd(reply.get());
    if (reply->error() != QNetworkReply::NoError) {
        core::QbLogger::info(QStringLiteral("[MediaImage] Image load failed: ") + reply->errorString());
        co_return QImage();
    }
    // Bytes that do not decode give a null image too, so they are treated like a failed request.
    co_return QImage::fromData(reply->readAll());
}

// Loads the image and keeps it once decoded; a failure answers a null image.
QCoro::Task<QImage> fetchAndKeepMediaImage(QString source)
{
    QImage image;
    // An exception is logged and becomes a null image, so a caller has one kind of failure to
    // handle.
    try {
        image = co_await fetchMediaImage(source);
    } catch (...) {
        core::QbLogger::error(QStringLiteral("[MediaImage] Image load failed"), std::current_exception());
    }
    // The cache owns the new QImage, whose pixels are shared with the answer rather than copied. A
    // 512x512 image at 4 bytes a pixel costs 1024, so 48 of them fill the limit; the minimum of 1
    // keeps images under 1 KiB from counting as free.
    if (!image.isNull())
        decodedImages().insert(source, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    co_return image;
}

} // namespace

void MediaImageLoader::setNetworkAccessManager(QNetworkAccessManager* manager)
{
    networkManager() = manager;
}

std::optional<QImage> MediaImageLoader::cached(const QString& source)
{
    // The lookup also marks the entry as recently used. The caller gets a QImage of its own, which
    // stays valid when the entry is evicted.
    if (const QImage* image = decodedImages().object(source))
        return *image;
    return std::nullopt;
}

QCoro::Task<QImage> MediaImageLoader::load(QString source)
{
    if (std::optional<QImage> image = cached(source))
        co_return *image;
    const core::SharedLoad<QImage, QString>::Load loading = [source] { return fetchAndKeepMediaImage(source); };
    QCoro::Task<QImage> image = runningImageLoads().get(source, loading);
    co_return co_await std::move(image);
}

} // namespace corvane::ui
