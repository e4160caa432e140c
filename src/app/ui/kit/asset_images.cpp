/*
 * Resolves an asset path to an image and keeps the result, null ones included, in one shared
 * cache, so a later call for the same path neither decodes nor draws again.
 */
#include "asset_images.h"

#include "built_in_art.h"

#include <QFile>
#include <QHash>

namespace corvane::ui {

namespace {

QHash<QString, QImage>& cache()
{
    static QHash<QString, QImage> images;
    return images;
}

} // namespace

QImage AssetImages::load(const QString& assetPath)
{
    // Paths outside assets/ or with two dots in a row yield a null image and are not cached.
    if (!assetPath.startsWith(QLatin1String("assets/")) || assetPath.contains(QLatin1String("..")))
        return {};
    const auto cached = cache().constFind(assetPath);
    if (cached != cache().cend())
        return *cached;
    const QString resource = QStringLiteral(":/") + assetPath;
    QImage image = QFile::exists(resource) ? QImage(resource) : BuiltInArt::render(assetPath);
    cache().insert(assetPath, image);
    return image;
}

bool AssetImages::exists(const QString& assetPath)
{
    return !load(assetPath).isNull();
}

} // namespace corvane::ui
