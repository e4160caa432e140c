/*
 * Paints initials on a gradient square of fixed size. Corners and text scale with that size, and
 * the colours are looked up at each paint, so a repaint picks up the current theme.
 */
#include "initials_avatar.h"

#include "ui/theme/app_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvane::ui {

InitialsAvatar::InitialsAvatar(const QString& initials, int size, QWidget* parent)
    : QWidget(parent)
    , m_initials(initials)
{
    setObjectName(QStringLiteral("local-settings-initials-avatar"));
    setFixedSize(size, size);
    setAccessibleName(initials);
}

void InitialsAvatar::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath square;
    // The corner radius is 28 percent of the side, so a 50 px avatar gets 14 px corners.
    square.addRoundedRect(box, box.width() * 0.28, box.height() * 0.28);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, colors.primary);
    gradient.setColorAt(1, colors.accent);
    painter.fillPath(square, gradient);
    QFont font = painter.font();
    // A 50 px avatar gets 18 px text. The size doesn't depend on how many initials there are, so a
    // long string isn't shrunk to fit.
    font.setPixelSize(qRound(box.height() * 0.36));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, m_initials);
}

} // namespace corvane::ui

#include "moc_initials_avatar.cpp"
