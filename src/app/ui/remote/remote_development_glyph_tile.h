#pragma once

#include "ui/kit/tint_box.h"

namespace corvane::ui {

class IconView;

// A rounded square tinted with one palette colour (its fill that colour at
// 12 %), showing a glyph in that colour: the status tile of the active card,
// the icon of a network access option and of the local-network question.
class RemoteDevelopmentGlyphTile final : public TintBox {
    Q_OBJECT
public:
    RemoteDevelopmentGlyphTile(
        const QString& glyph, ColorRole tint, int size, int glyphSize, QWidget* parent = nullptr);

    IconView* icon() const { return m_icon; }

private:
    IconView* m_icon;
};

} // namespace corvane::ui
