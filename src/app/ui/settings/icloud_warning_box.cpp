/*
 * Lays out a warning icon beside a wrapping text and paints a tinted, outlined box behind them.
 * Icon, fill and outline derive from one fixed red, so they don't follow the theme's palette.
 */
#include "icloud_warning_box.h"

#include "ui/kit/icon_view.h"
#include "ui/kit/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>

namespace corvane::ui {

ICloudWarningBox::ICloudWarningBox(const QString& text, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("local-settings-icloud-warning"));
    setAccessibleName(text);
    auto* icon = new IconView(QStringLiteral("warning_amber"), 20);
    icon->setColor(warningRed);
    auto* label = new ThemedLabel(text);
    label->setWordWrap(true);
    label->setFontSpec(13);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    // Aligned to the top so that the icon stays beside the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
}

void ICloudWarningBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = warningRed;
    fill.setAlphaF(0.12F);
    QColor outline = warningRed;
    outline.setAlphaF(0.6F);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // The half-pixel inset keeps the 1 px outline inside the widget: at 100 px wide it is centred
    // on 0.5 and 99.5 and covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace corvane::ui

#include "moc_icloud_warning_box.cpp"
