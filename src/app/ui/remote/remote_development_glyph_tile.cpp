/*
 * Centres an icon in a fixed square and gives box and icon the same palette colour.
 */
#include "remote_development_glyph_tile.h"

#include "ui/kit/icon_view.h"

#include <QVBoxLayout>

namespace corvane::ui {

// The factor 0.28 ties the last TintBox figure to the size: 52 gives 14.56, 36 gives 10.08.
RemoteDevelopmentGlyphTile::RemoteDevelopmentGlyphTile(
    const QString& glyph, ColorRole tint, int size, int glyphSize, QWidget* parent)
    : TintBox(tint, 0.12, 0, 0.28 * size, parent)
    , m_icon(new IconView(glyph, glyphSize))
{
    setFixedSize(size, size);
    m_icon->setColorRole(tint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_icon, 0, Qt::AlignCenter);
}

} // namespace corvane::ui

#include "moc_remote_development_glyph_tile.cpp"
