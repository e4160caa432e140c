/*
 * Paints a rounded button with a download glyph and, when there is something to report, a
 * pill-shaped badge over its top right corner. The owner pushes the job count and failure flag
 * through setState(), which only stores them and asks for a repaint. paintEvent() then derives the
 * badge afresh from these two values, so no badge is kept that could go stale.
 */
#include "downloads_toolbar_button.h"

#include "ui/kit/automation_id.h"
#include "ui/kit/icon_font.h"
#include "ui/theme/app_colors.h"

#include <QPainter>

namespace corvane::ui {

namespace {

constexpr int downloadsGlyphSize = 20;
constexpr int badgeHeight = 16;

} // namespace

std::optional<DownloadsToolbarButton::Badge> DownloadsToolbarButton::badgeFor(int activeCount, bool hasFailedTasks)
{
    // Active jobs take precedence over failures: (3, true) gives "3" in the primary colour, (0,
    // true) gives "!" as a warning, and (0, false) gives no badge.
    if (activeCount <= 0 && !hasFailedTasks)
        return std::nullopt;
    Badge badge;
    badge.text = activeCount >= 1 ? QString::number(activeCount) : QStringLiteral("!");
    badge.warning = hasFailedTasks && activeCount <= 0;
    return badge;
}

DownloadsToolbarButton::DownloadsToolbarButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAutomationId(this, QStringLiteral("nav-tool-download"));
    setFixedSize(sizeHint());
}

void DownloadsToolbarButton::setState(int activeCount, bool hasFailedTasks)
{
    if (m_activeCount == activeCount && m_hasFailedTasks == hasFailedTasks)
        return;
    m_activeCount = activeCount;
    m_hasFailedTasks = hasFailedTasks;
    update();
}

QSize DownloadsToolbarButton::sizeHint() const
{
    // The 6 extra pixels let the badge reach past the 40 px body: the widget is 46 by 40, and the
    // constructor fixes it at that size.
    return { buttonSize + 6, buttonSize };
}

void DownloadsToolbarButton::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset centres the 1 px pen on whole pixels, which keeps the antialiased
    // border sharp.
    const QRectF body(0.5, 0.5, buttonSize - 1, buttonSize - 1);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(underMouse() ? colors.surfaceMuted : colors.surface);
    painter.drawRoundedRect(body, 8, 8);
    const int inset = (buttonSize - downloadsGlyphSize) / 2;
    painter.drawPixmap(QRect(inset, inset, downloadsGlyphSize, downloadsGlyphSize),
        IconFont::pixmap(QStringLiteral("download"), colors.textPrimary, downloadsGlyphSize, devicePixelRatioF()));

    const std::optional<Badge> shown = badge();
    if (!shown)
        return;
    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(QFont::Bold);
    const int textWidth = QFontMetrics(font).horizontalAdvance(shown->text);
    // The width never drops below the height, so a narrow text gets a circle: 6 px of text gives
    // max(16, 14) = 16, while 14 px gives a 22 px pill.
    const qreal badgeWidth = std::max<qreal>(badgeHeight, textWidth + 8);
    const QRectF badgeBox(width() - badgeWidth, 0, badgeWidth, badgeHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shown->warning ? colors.warning : colors.primary);
    painter.drawRoundedRect(badgeBox, badgeHeight / 2.0, badgeHeight / 2.0);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badgeBox, Qt::AlignCenter, shown->text);
}

} // namespace corvane::ui

#include "moc_downloads_toolbar_button.cpp"
