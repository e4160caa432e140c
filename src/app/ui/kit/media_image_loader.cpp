#include "media_image_loader.h"

#include "asset_images.h"

#include "core/qb_logger.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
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
    if (!networkManager())
        networkManager() = new QNetworkAccessManager(QCoreApplication::instance());
    return networkManager();
}

} // namespace

void MediaImageLoader::setNetworkAccessManager(QNetworkAccessManager* manager)
{
    networkManager() = manager;
}

QCoro::Task<QImage> MediaImageLoader::load(QString source)
{
    if (source.startsWith(QLatin1String("assets/")))
        co_return AssetImages::load(source);
    if (source.startsWith(QLatin1String("file://")))
        co_return QImage(QUrl(source).toLocalFile());

    const QUrl url(source);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        co_return QImage();
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(ensureNetworkManager()->get(request));
    co_await reply.get();
    if (reply->error() != QNetworkReply::NoError) {
        core::QbLogger::info(QStringLiteral("[MediaImage] Image load failed: ") + reply->errorString());
        co_return QImage();
    }
    co_return QImage::fromData(reply->readAll());
}

} // namespace corvane::ui
