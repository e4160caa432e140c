/*
 * Paints small icons at run time and returns them as strings that can go straight into HTML. For
 * the bitmap icons a drawing function paints on a transparent square, pngDataUrl() turns the image
 * into text, and the public function keeps that text in a static local, so each is drawn once per
 * process. The button icons take another path: their SVG markup is put together from literals on
 * every call and not kept.
 */
#include "overview_artwork.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvane::remote {

namespace {

QString pngDataUrl(const QImage& image)
{
    // The buffer writes into this array without owning it, so the array is declared first and
    // outlives it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QImage transparentImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialized pixels; without the fill, whatever the icon leaves uncovered,
    // such as its rounded corners, would show garbage.
    image.fill(Qt::transparent);
    return image;
}

// A rounded tile in the brand's blue with a code-bracket mark.
QImage drawPageIcon()
{
    const int size = 160;
    QImage image = transparentImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from the top left corner to the bottom right one, so the tile darkens
    // diagonally.
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0, QColor(0x3b, 0x82, 0xf6));
    gradient.setColorAt(1, QColor(0x1e, 0x3a, 0x8a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, size, size), 36, 36);
    QPen pen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // drawPath() also fills an open path as if it were closed. With the gradient still set, each
    // bracket would get a filled triangle.
    painter.setBrush(Qt::NoBrush);
    QPainterPath left;
    left.moveTo(62, 50);
    left.lineTo(34, 80);
    left.lineTo(62, 110);
    painter.drawPath(left);
    QPainterPath right;
    // Mirrors the left bracket about x = 80, half of 160: 62 becomes 98 and 34 becomes 126. The
    // slash below has its middle at (80, 80), so a change of size means moving all these points.
    right.moveTo(98, 50);
    right.lineTo(126, 80);
    right.lineTo(98, 110);
    painter.drawPath(right);
    painter.drawLine(QPointF(88, 46), QPointF(72, 114));
    return image;
}

QImage drawOsIcon(const QString& osKey)
{
    const int size = 36;
    QImage image = transparentImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (osKey == QLatin1String("macos")) {
        // A window with its three traffic-light buttons.
        painter.setBrush(QColor(0x4b, 0x55, 0x63));
        painter.drawRoundedRect(QRectF(2, 5, 32, 26), 6, 6);
        painter.setBrush(QColor(0xf3, 0xf4, 0xf6));
        // Leaves a border of 2 at the sides and the bottom, and a title bar from y = 5 to 12,
        // whose middle, 8.5, is where the buttons sit.
        painter.drawRect(QRectF(4, 12, 28, 17));
        const QColor lights[] = { QColor(0xef, 0x44, 0x44), QColor(0xf5, 0x9e, 0x0b), QColor(0x22, 0xc5, 0x5e) };
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(lights[i]);
            // Centres at x = 8.5, 14 and 19.5; with a radius of 2 that leaves 1.5 between
            // neighbours.
            painter.drawEllipse(QPointF(8.5 + i * 5.5, 8.5), 2, 2);
        }
    } else if (osKey == QLatin1String("windows")) {
        // Four panes.
        painter.setBrush(QColor(0x00, 0x78, 0xd4));
        painter.drawRect(QRectF(3, 3, 14, 14));
        painter.drawRect(QRectF(19, 3, 14, 14));
        painter.drawRect(QRectF(3, 19, 14, 14));
        painter.drawRect(QRectF(19, 19, 14, 14));
    } else {
        // A ring with three dots around it.
        painter.setBrush(QColor(0xe9, 0x54, 0x20));
        painter.drawEllipse(QRectF(1, 1, 34, 34));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 3));
        painter.drawEllipse(QPointF(18, 18), 8, 8);
        // Back to no pen, or the dots would grow by half its width, 1.5, on every side.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // The three dots lie about 11 from the centre (18, 18), a third of a turn apart.
        painter.drawEllipse(QPointF(18, 7), 3.2, 3.2);
        painter.drawEllipse(QPointF(8.5, 23.5), 3.2, 3.2);
        painter.drawEllipse(QPointF(27.5, 23.5), 3.2, 3.2);
    }
    return image;
}

} // namespace

QString OverviewArtwork::pageIconDataUrl()
{
    static const QString url = pngDataUrl(drawPageIcon());
    return url;
}

QString OverviewArtwork::osIconDataUrl(const QString& osKey)
{
    // Checked before the cache, since drawOsIcon() would draw the ring for any unknown key. It
    // also keeps the cache to three entries at most. The match is case-sensitive: "macOS" gives an
    // empty string.
    if (osKey != QLatin1String("macos") && osKey != QLatin1String("windows") && osKey != QLatin1String("linux"))
        return {};
    static QHash<QString, QString> cache;
    auto it = cache.find(osKey);
    if (it == cache.end())
        it = cache.insert(osKey, pngDataUrl(drawOsIcon(osKey)));
    return it.value();
}

QString OverviewArtwork::buttonIconSvg(const QString& name)
{
    QString shape;
    if (name == QLatin1String("stop"))
        shape = QStringLiteral("<rect x=\"6\" y=\"6\" width=\"12\" height=\"12\" rx=\"2\" fill=\"currentColor\"/>");
    else if (name == QLatin1String("play"))
        shape = QStringLiteral("<path d=\"M8 5.5v13l10.5-6.5z\" fill=\"currentColor\"/>");
    else if (name == QLatin1String("open"))
        shape
            = QStringLiteral("<path d=\"M14 4h6v6M20 4l-9 9M18 14v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h5\" "
                             "fill=\"none\" stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" "
                             "stroke-linejoin=\"round\"/>");
    else if (name == QLatin1String("clone"))
        shape = QStringLiteral("<path d=\"M12 4v11M7 10l5 5 5-5M5 20h14\" fill=\"none\" stroke=\"currentColor\" "
                               "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>");
    else
        return {};
    // The shapes use the coordinates of this 24 x 24 view box. The icon is hidden from screen
    // readers, so the button around it needs a text of its own.
    return QStringLiteral("<svg class=\"icon\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" aria-hidden=\"true\" "
                          "focusable=\"false\">")
        + shape + QStringLiteral("</svg>");
}

} // namespace corvane::remote
