#pragma once

#include "ui/theme/app_color_palette.h"

#include <QWidget>

namespace corvane::ui {

// A rounded square tinted with one palette colour (its fill that colour at
// 12 %), showing a glyph in that colour: the status tile of the active card,
// the icon of a network access option and of the local-network question.
class RemoteDevelopmentGlyphTile final : public QWidget {
    Q_OBJECT
public:
    using ColorRole = QColor AppColorPalette::*;

    RemoteDevelopmentGlyphTile(
        const QString& glyph, ColorRole tint, int size, int glyphSize, QWidget* parent = nullptr);

    const QString& glyph() const { return m_glyph; }
    ColorRole tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_glyph;
    ColorRole m_tint;
    int m_glyphSize;
};

} // namespace corvane::ui
