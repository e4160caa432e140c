/*
 * Draws the app's artwork with QPainter on transparent square canvases. render() picks a painter
 * by asset path: the logo, the folder tile, or a table row looked up by the file name after the
 * tiles folder. Both kinds of tile share one ground, while the logo paints its own badge.
 * assetPaths() is built from the same constants and table, so a new table row shows up in both.
 */
#include "built_in_art.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvane::ui {

namespace {

const QString logoPath = QStringLiteral("assets/branding/corvane_logo.png");
const QString tilesFolder = QStringLiteral("assets/tech-icons/");
// The desktop's file manager where it is not the Finder: a plain folder.
const QString folderTileName = QStringLiteral("file-manager.png");

// One table row: the ground colour and the colour of the letters, both as 0xAARRGGBB, and the text
// drawn in the middle, which is read as Latin-1.
struct Tile {
    QRgb fill;
    QRgb ink;
    const char* monogram;
};

// Built on the first call and kept from then on. The keys are bare file names, so callers strip
// the folder before a lookup and put it back when listing paths.
const QHash<QString, Tile>& tiles()
{
    static const QHash<QString, Tile> table {
        { QStringLiteral("git.png"), { 0xFFF05033, 0xFFFFFFFF, "git" } },
        { QStringLiteral("homebrew.png"), { 0xFFFBB040, 0xFF2E1A05, "brew" } },
        { QStringLiteral("gitlab.png"), { 0xFFFC6D26, 0xFFFFFFFF, "GL" } },
        { QStringLiteral("docker.png"), { 0xFF1D63ED, 0xFFFFFFFF, "D" } },
        { QStringLiteral("chrome.png"), { 0xFF4285F4, 0xFFFFFFFF, "Ch" } },
        { QStringLiteral("nginx.png"), { 0xFF009639, 0xFFFFFFFF, "N" } },
        { QStringLiteral("claude-code.png"), { 0xFFD97757, 0xFFFFFFFF, "CC" } },
        { QStringLiteral("codex.png"), { 0xFF10A37F, 0xFFFFFFFF, "CX" } },
        { QStringLiteral("cursor.png"), { 0xFF1B1B1F, 0xFFFFFFFF, "CU" } },
        { QStringLiteral("antigravity.png"), { 0xFF4F46E5, 0xFFFFFFFF, "AG" } },
        { QStringLiteral("vscode.png"), { 0xFF007ACC, 0xFFFFFFFF, "VS" } },
        { QStringLiteral("intellij-idea.png"), { 0xFF000000, 0xFFFF318C, "IJ" } },
        { QStringLiteral("flutter.png"), { 0xFF02569B, 0xFFFFFFFF, "F" } },
        { QStringLiteral("nodejs.png"), { 0xFF5FA04E, 0xFFFFFFFF, "JS" } },
        { QStringLiteral("hugo.png"), { 0xFFFF4088, 0xFFFFFFFF, "H" } },
        { QStringLiteral("java.png"), { 0xFFE76F00, 0xFFFFFFFF, "J" } },
        { QStringLiteral("ruby.png"), { 0xFFCC342D, 0xFFFFFFFF, "rb" } },
        { QStringLiteral("cv-cli.png"), { 0xFF6366F1, 0xFFFFFFFF, "cv" } },
        { QStringLiteral("asdf.png"), { 0xFF7D4698, 0xFFFFFFFF, "asdf" } },
        { QStringLiteral("cocoapods.png"), { 0xFFEE3322, 0xFFFFFFFF, "CP" } },
        { QStringLiteral("xcode.png"), { 0xFF147EFB, 0xFFFFFFFF, "X" } },
        { QStringLiteral("finder.png"), { 0xFF1E88E5, 0xFFFFFFFF, "Fi" } },
        { QStringLiteral("terminal.png"), { 0xFF22252B, 0xFF7CF29A, ">_" } },
        { QStringLiteral("documentation.png"), { 0xFF64748B, 0xFFFFFFFF, "Doc" } },
        { QStringLiteral("path.png"), { 0xFF475569, 0xFFFFFFFF, "/~" } },
    };
    return table;
}

QImage canvas()
{
    QImage image(BuiltInArt::imageSize, BuiltInArt::imageSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels; without the fill, the corners outside the
    // rounded square would show whatever was in memory.
    image.fill(Qt::transparent);
    return image;
}

// The rounded, shaded square behind every tile.
void paintTileGround(QPainter& painter, QRgb fillColor)
{
    const QRectF box(0, 0, BuiltInArt::imageSize, BuiltInArt::imageSize);
    // A radius of 0.22 * 256 is about 56 px.
    const qreal radius = 0.22 * BuiltInArt::imageSize;
    QLinearGradient shade(box.topLeft(), box.bottomRight());
    const QColor fill = QColor::fromRgba(fillColor);
    // The factors are percentages: the top left is 12 percent brighter than the fill, the bottom
    // right about 7 percent darker (100 / 108). A black fill stays black, as scaling its
    // brightness of 0 changes nothing.
    shade.setColorAt(0, fill.lighter(112));
    shade.setColorAt(1, fill.darker(108));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(box, radius, radius);
}

QImage renderTile(const Tile& tile)
{
    QImage image = canvas();
    // Declared after the image so that it is destroyed first: a painter must not outlive the
    // device it paints on.
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF box(0, 0, BuiltInArt::imageSize, BuiltInArt::imageSize);
    paintTileGround(painter, tile.fill);

    const QString text = QString::fromLatin1(tile.monogram);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setWeight(QFont::Bold);
    // Longer monograms get a smaller font to stay inside the tile: "D" is drawn at 132 px, "GL" at
    // 104, "Doc" at 80 and "asdf" at 64.
    font.setPixelSize(text.size() <= 1 ? 132 : text.size() == 2 ? 104 : text.size() == 3 ? 80 : 64);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -2);
    painter.setFont(font);
    // Text is drawn with the pen, which paintTileGround() has switched off, so the ink has to be
    // set after that call.
    painter.setPen(QColor::fromRgba(tile.ink));
    painter.drawText(box, Qt::AlignCenter, text);
    return image;
}

QImage renderFolderTile()
{
    // A slate tile with a white folder: the back with its tab, and the
    // front a shade darker below the tab.
    QImage image = canvas();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintTileGround(painter, 0xFF475569);
    // The coordinates below are fractions of the side, so the drawing scales with imageSize: 0.60
    // * 256 is about 154 px.
    const qreal s = BuiltInArt::imageSize;
    QPainterPath back;
    back.addRoundedRect(QRectF(0.20 * s, 0.30 * s, 0.60 * s, 0.46 * s), 0.05 * s, 0.05 * s);
    back.addRoundedRect(QRectF(0.20 * s, 0.24 * s, 0.26 * s, 0.12 * s), 0.04 * s, 0.04 * s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE2, 0xE8, 0xF0));
    painter.drawPath(back.simplified());
    painter.setBrush(Qt::white);
    // Drawn after the back and over it. Both end at 0.76 of the height (0.30 + 0.46 and 0.38 +
    // 0.38), so the back stays visible only above 0.38.
    painter.drawRoundedRect(QRectF(0.20 * s, 0.38 * s, 0.60 * s, 0.38 * s), 0.05 * s, 0.05 * s);
    return image;
}

QImage renderLogo()
{
    // A rounded indigo badge with a bold open ring, whose gap faces right,
    // and an emerald dot in the gap: the mark of the brand.
    QImage image = canvas();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = BuiltInArt::imageSize;
    const QRectF box(0, 0, s, s);
    QLinearGradient badge(box.topLeft(), box.bottomRight());
    badge.setColorAt(0, QColor(0x81, 0x8C, 0xF8));
    badge.setColorAt(1, QColor(0x4F, 0x46, 0xE5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge);
    painter.drawRoundedRect(box, 0.24 * s, 0.24 * s);

    // The stroke is centred on the ring's path: at the left, where the path runs at 0.25, it
    // covers 0.18 to 0.32 of the side.
    QPen ring(Qt::white, 0.14 * s);
    ring.setCapStyle(Qt::RoundCap);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    const QRectF ringBox(0.25 * s, 0.25 * s, 0.5 * s, 0.5 * s);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 40 and sweeping 280 degrees ends at 320, which leaves 80 degrees open around the right
    // side, narrowed by the round caps.
    painter.drawArc(ringBox, 40 * 16, 280 * 16);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x10, 0xB9, 0x81));
    painter.drawEllipse(QPointF(0.70 * s, 0.5 * s), 0.075 * s, 0.075 * s);
    return image;
}

} // namespace

QImage BuiltInArt::render(const QString& assetPath)
{
    if (assetPath == logoPath)
        return renderLogo();
    if (!assetPath.startsWith(tilesFolder))
        return {};
    // The folder tile has no table row, so it is matched before the lookup; a name found in
    // neither place gives a null image.
    if (assetPath.mid(tilesFolder.size()) == folderTileName)
        return renderFolderTile();
    const auto it = tiles().constFind(assetPath.mid(tilesFolder.size()));
    return it == tiles().cend() ? QImage() : renderTile(*it);
}

QStringList BuiltInArt::assetPaths()
{
    QStringList paths { logoPath, tilesFolder + folderTileName };
    for (auto it = tiles().cbegin(); it != tiles().cend(); ++it)
        paths.append(tilesFolder + it.key());
    // QHash iterates in no fixed order; sorting gives callers a stable list.
    paths.sort();
    return paths;
}

} // namespace corvane::ui
