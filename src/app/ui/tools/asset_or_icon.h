#pragma once

#include "ui/theme/app_color_palette.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace corvane::ui {

// A tool's (or an action's) picture: the image of an app asset drawn size x
// size, or, without one (no path, or an asset the app does not have), the
// glyph at that size in the colour. The colour never tints the image.
class AssetOrIcon final : public QWidget {
    Q_OBJECT
public:
    using ColorRole = QColor AppColorPalette::*;

    AssetOrIcon(std::optional<QString> assetPath, const QString& glyph, int size, QWidget* parent = nullptr);

    // A fixed colour, or a palette colour that follows the theme; the
    // primary text colour when neither is set.
    void setColor(const QColor& color);
    void setColorRole(ColorRole role);

    const std::optional<QString>& assetPath() const { return m_assetPath; }
    const QString& glyph() const { return m_glyph; }
    // True when the image is drawn, false when the glyph is.
    bool showsImage() const;
    // The colour the glyph is drawn in.
    QColor glyphColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_assetPath;
    QString m_glyph;
    int m_size;
    QColor m_color;
    ColorRole m_role = nullptr;
};

} // namespace corvane::ui
