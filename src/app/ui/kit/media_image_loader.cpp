#include "media_image_loader.h"

#include "asset_images.h"

#include "core/qb_logger.h"

#include <QCache>
#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <vector>

namespace corvane::ui {

namespace {

QPointer<QNetworkAccessManager>& networkManager()
{
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

QNetworkAccessManager* ensureNetworkManager()
{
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

// A load that runs now, and the loads of the same source that wait for it.
struct RunningImageLoad {
    QImage image;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
};

QHash<QString, std::shared_ptr<RunningImageLoad>>& runningImageLoads()
{
    static QHash<QString, std::shared_ptr<RunningImageLoad>> loads;
    return loads;
}

struct RunningImageLoadEnd {
    RunningImageLoad& load;
    bool await_ready() const noexcept { return load.done; }
    void await_suspend(std::coroutine_handle<> handle) { load.waiters.push_back(handle); }
    void await_resume() const noexcept { }
};

QCoro::Task<QImage> fetchMediaImage(QString source)
{
    if (source.startsWith(QLatin1String("assets/")))
        co_return AssetImages::load(source);
    if (source.startsWith(QLatin1String("file://")))
        co_return QImage(QUrl(source).toLocalFile());

    const QUrl url(source);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        co_return QImage();
    QNetworkRequest request(url);
    request.setTransferTimeout(MediaImageLoader::transferTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(ensureNetworkManager()->get(request));
    co_await reply.get();
    if (reply->error() != QNetworkReply::NoError) {
        core::QbLogger::info(QStringLiteral("[MediaImage] Image load failed: ") + reply->errorString());
        co_return QImage();
    }
    co_return QImage::fromData(reply->readAll());
}

} // namespace

void MediaImageLoader::setNetworkAccessManager(QNetworkAccessManager* manager)
{
    networkManager() = manager;
}

std::optional<QImage> MediaImageLoader::cached(const QString& source)
{
    if (const QImage* image = decodedImages().object(source))
        return *image;
    return std::nullopt;
}

QCoro::Task<QImage> MediaImageLoader::load(QString source)
{
    if (std::optional<QImage> image = cached(source))
        co_return *image;
    if (const std::shared_ptr<RunningImageLoad> running = runningImageLoads().value(source)) {
        RunningImageLoadEnd end { *running };
        co_await end;
        QImage shared = running->image;
        co_return shared;
    }
    const auto mine = std::make_shared<RunningImageLoad>();
    runningImageLoads().insert(source, mine);
    QImage image;
    try {
        image = co_await fetchMediaImage(source);
    } catch (...) {
        core::QbLogger::error(QStringLiteral("[MediaImage] Image load failed"), std::current_exception());
    }
    if (!image.isNull())
        decodedImages().insert(source, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    runningImageLoads().remove(source);
    mine->image = image;
    mine->done = true;
    // The waiting loads go on from the event loop, not inside this one.
    for (const std::coroutine_handle<> waiter : std::exchange(mine->waiters, {}))
        QTimer::singleShot(0, [waiter] { waiter.resume(); });
    co_return image;
}

} // namespace corvane::ui
