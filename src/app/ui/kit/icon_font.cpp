/*
 * Loads an icon font and its name table into shared static state, then turns names into
 * characters, pixmaps and icons. Lookups go through ensureLoaded(), which calls load() when
 * nothing has tried it yet. pixmap() builds on glyph() and font(), and icon() on pixmap().
 */
#include "icon_font.h"

#include "core/qb_logger.h"
#include "core/system_paths.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>

namespace corvane::ui {

namespace {

// The family and the table are filled together or both left empty, so a family that is set means
// names can be looked up too.
struct IconFontState {
    bool attempted = false;
    QString family;
    QHash<QString, char32_t> codepoints;
};

IconFontState& state()
{
    static IconFontState s;
    return s;
}

QHash<QString, char32_t> readCodepoints(const QString& path)
{
    // Lines of the form:  "merge_type": e252,
    QHash<QString, char32_t> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    // A quoted name, a colon and 4 to 6 hex digits closed by a comma or a bracket, so a last entry
    // without a comma matches too. The line shown above gives merge_type and 0xe252.
    static const QRegularExpression line(QStringLiteral("\"([a-z0-9_]+)\"\\s*:\\s*([0-9a-fA-F]{4,6})\\s*[,)]"));
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        const uint code = match.captured(2).toUInt(&ok, 16);
        if (ok)
            table.insert(match.captured(1), static_cast<char32_t>(code));
    }
    return table;
}

void ensureLoaded()
{
    if (!state().attempted)
        IconFont::load(core::SystemPaths::system());
}

} // namespace

bool IconFont::load(const core::SystemPaths& paths)
{
    IconFontState& s = state();
    // Set before anything can fail, so a missing font is tried for and logged once, not on each
    // lookup; an explicit load() tries again.
    s.attempted = true;
    s.family.clear();
    s.codepoints.clear();
    const QString fontPath = paths.path(QString::fromLatin1(fontFile));
    const int id = QFontDatabase::addApplicationFont(fontPath);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    QHash<QString, char32_t> table = readCodepoints(paths.path(QString::fromLatin1(codepointsFile)));
    if (families.isEmpty() || table.isEmpty()) {
        core::QbLogger::info(QStringLiteral("[IconFont] Material icon font not available; icons stay blank"));
        return false;
    }
    s.family = families.first();
    s.codepoints = std::move(table);
    return true;
}

bool IconFont::isAvailable()
{
    ensureLoaded();
    return !state().family.isEmpty();
}

QString IconFont::glyph(const QString& name)
{
    if (!isAvailable())
        return {};
    const auto it = state().codepoints.constFind(name);
    if (it == state().codepoints.cend())
        return {};
    const char32_t code = *it;
    return QString::fromUcs4(&code, 1);
}

QFont IconFont::font(qreal pixelSize)
{
    ensureLoaded();
    QFont f(state().family.isEmpty() ? QStringLiteral("Material Icons") : state().family);
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    // Keeps Qt from taking a missing character from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QPixmap IconFont::pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels but painted in logical ones: size 18 at a ratio of 2
    // gives 36 x 36, still drawn into a rectangle of 18 x 18.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    const QString text = glyph(name);
    if (text.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(size));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return pixmap;
}

QIcon IconFont::icon(const QString& name, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size, 1.0));
    // A second copy at twice the density keeps the icon sharp on high-density screens.
    icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}

} // namespace corvane::ui
