#pragma once

#include <QImage>
#include <QString>

namespace corvane::ui {

// The images of the app's assets ("assets/..."): an image file bundled in
// the app's resources under the same path wins; otherwise the art the app
// draws itself. A null image means the asset does not exist, and the view
// shows its fallback.
class AssetImages final {
public:
    AssetImages() = delete;

    static QImage load(const QString& assetPath);
    static bool exists(const QString& assetPath);
};

} // namespace corvane::ui
