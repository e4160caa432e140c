/*
 * Paints a square widget with an asset's image or, when none loads, a glyph of the icon font. The
 * glyph's colour is looked up at each paint: a fixed colour, else the palette role, else the
 * primary text colour. The two setters clear each other's value, so the last call decides.
 */
#include "asset_or_icon.h"

#include "ui/kit/asset_images.h"
#include "ui/kit/icon_font.h"
#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

AssetOrIcon::AssetOrIcon(std::optional<QString> assetPath, const QString& glyph, int size, QWidget* parent)
    : QWidget(parent)
    , m_assetPath(std::move(assetPath))
    , m_glyph(glyph)
    , m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void AssetOrIcon::setColor(const QColor& color)
{
    m_color = color;
    m_role = nullptr;
    update();
}

void AssetOrIcon::setColorRole(ColorRole role)
{
    // The role is a pointer to a palette field, so the next paint after a theme change picks up
    // the new colour. The fixed colour must become invalid, as glyphColor() tests it first.
    m_role = role;
    m_color = QColor();
    update();
}

bool AssetOrIcon::showsImage() const
{
    return m_assetPath && AssetImages::exists(*m_assetPath);
}

QColor AssetOrIcon::glyphColor() const
{
    if (m_color.isValid())
        return m_color;
    const AppColorPalette& colors = AppColors::of(this);
    return m_role ? colors.*m_role : colors.textPrimary;
}

QSize AssetOrIcon::sizeHint() const
{
    return { m_size, m_size };
}

void AssetOrIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const QImage image = m_assetPath ? AssetImages::load(*m_assetPath) : QImage();
    if (!image.isNull()) {
        // A 200 x 100 image at size 24 becomes 24 x 12 and is drawn at (0, 6), centred.
        const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(m_size, m_size), Qt::KeepAspectRatio);
        const QRectF target(QPointF((m_size - fitted.width()) / 2, (m_size - fitted.height()) / 2), fitted);
        painter.drawImage(target, image);
        return;
    }
    const QString text = IconFont::glyph(m_glyph);
    if (text.isEmpty())
        return;
    painter.setFont(IconFont::font(m_size));
    painter.setPen(glyphColor());
    painter.drawText(rect(), Qt::AlignCenter, text);
}

} // namespace corvane::ui

#include "moc_asset_or_icon.cpp"
