#pragma once

#include "ui/theme/app_color_palette.h"

#include <QWidget>

namespace corvane::ui {

// The picture tile of projects, organizations and search results without an
// image of their own: a size x size square with corner radius 0.22 x size,
// filled with the soft primary colour and outlined, showing a glyph or a
// short text (a project's initials) in the primary colour.
class IconTile final : public QWidget {
    Q_OBJECT
public:
    using ColorRole = QColor AppColorPalette::*;

    struct Outline {
        ColorRole role;
        qreal opacity;
    };

    static IconTile* withGlyph(const QString& glyph, int glyphSize, int size, Outline outline);
    // The text at 0.34 x size in black weight.
    static IconTile* withText(const QString& text, int size, Outline outline);

    const QString& glyph() const { return m_glyph; }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconTile(int size, Outline outline);

    QString m_glyph;
    int m_glyphSize = 0;
    QString m_text;
    int m_size;
    Outline m_outline;
};

} // namespace corvane::ui
