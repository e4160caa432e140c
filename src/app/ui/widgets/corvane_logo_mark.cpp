/*
 * Paints a logo image centred in a fixed square, or a glyph in the primary colour when no image
 * can be loaded. Image and colour are both fetched during painting, so a repaint uses the current
 * theme.
 */
#include "corvane_logo_mark.h"

#include "ui/kit/asset_images.h"
#include "ui/kit/icon_font.h"
#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

CorvaneLogoMark::CorvaneLogoMark(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
}

bool CorvaneLogoMark::showsImage() const
{
    return AssetImages::exists(QString::fromLatin1(assetPath));
}

void CorvaneLogoMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QImage image = AssetImages::load(QString::fromLatin1(assetPath));
    if (image.isNull()) {
        painter.setFont(IconFont::font(m_size));
        painter.setPen(AppColors::of(this).primary);
        painter.drawText(rect(), Qt::AlignCenter, IconFont::glyph(QStringLiteral("blur_circular")));
        return;
    }
    // Scales to the largest size that keeps the proportions: a 200 x 100 image in a 52 px square
    // becomes 52 x 26.
    const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(m_size, m_size), Qt::KeepAspectRatio);
    // Half of the unused space goes on each side, so that image starts 13 px from the top.
    const QRectF target(QPointF((m_size - fitted.width()) / 2, (m_size - fitted.height()) / 2), fitted);
    painter.drawImage(target, image);
}

} // namespace corvane::ui

#include "moc_corvane_logo_mark.cpp"
