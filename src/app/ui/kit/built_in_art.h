#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace corvane::ui {

// The app's own artwork, drawn at run time: the logo mark, the tool tiles (a
// rounded square in the tool's colour with a short monogram) and a folder
// tile for the desktop's file manager. Asset
// paths name them as they would name image files.
class BuiltInArt final {
public:
    BuiltInArt() = delete;

    static constexpr int imageSize = 256;

    // The image of an asset path, or a null image when the app draws no art
    // of that name.
    static QImage render(const QString& assetPath);
    static QStringList assetPaths();
};

} // namespace corvane::ui
