#include "tile_button.h"

#include "rounded_box.h"

#include <QLayout>

namespace corvane::ui {

TileButton::TileButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Its content decides its size; a long text is cut, not the tile widened.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TileButton::setFill(ColorRole role)
{
    m_fill = role;
    update();
}

void TileButton::setOutline(ColorRole role, qreal opacity)
{
    m_outline = role;
    m_outlineOpacity = opacity;
    update();
}

void TileButton::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

QSize TileButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(40, 40);
}

QSize TileButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

void TileButton::nextCheckState()
{
    // The screen decides what is checked.
}

void TileButton::paintEvent(QPaintEvent*)
{
    RoundedBox::paintTile(this, m_fill, m_outline, m_outlineOpacity, m_radius);
}

} // namespace corvane::ui

#include "moc_tile_button.cpp"
