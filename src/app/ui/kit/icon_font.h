#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace corvane::core {
class SystemPaths;
}

namespace corvane::ui {

// The Material icon glyphs, chosen by name. The font and its table of code
// points come from the system's icon-font package; without them every
// lookup gives an empty glyph and the views that draw glyphs stay blank.
// The font has one style: the outlined and rounded variants that views ask
// for are drawn with it too.
class IconFont final {
public:
    IconFont() = delete;

    static constexpr char fontFile[]
        = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
    static constexpr char codepointsFile[] = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";

    // Loads the font and the name table; false when either is missing. The
    // first lookup loads them from the system when nobody did.
    static bool load(const core::SystemPaths& paths);
    static bool isAvailable();

    // The glyph of a name ("login", "merge_type"); empty when unknown.
    static QString glyph(const QString& name);
    static QFont font(qreal pixelSize);
    // The glyph painted in a colour; a transparent pixmap when it is missing.
    static QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString& name, const QColor& color, int size = 18);
};

} // namespace corvane::ui
