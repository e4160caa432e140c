/*
 * Shows a message in a label over a tinted, rounded box that the widget paints itself. Both
 * colours come from the theme's danger colour.
 */
#include "auth_error_banner.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

AuthErrorBanner::AuthErrorBanner(QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("local-auth-error"));
    m_text->setObjectName(QStringLiteral("local-auth-error-text"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    // Keeps markup in a message from being interpreted; it appears as written.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_text);
    applyColors();
}

void AuthErrorBanner::setMessage(const QString& message)
{
    m_text->setText(message);
}

QString AuthErrorBanner::message() const
{
    return m_text->text();
}

// The label's colour is fixed text in a style sheet, so it must be set anew when parent or palette
// changes.
void AuthErrorBanner::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void AuthErrorBanner::applyColors()
{
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(AppColors::of(this).danger)));
    // The tint is read afresh on painting, so a repaint is enough for the box.
    update();
}

void AuthErrorBanner::paintEvent(QPaintEvent*)
{
    QColor tint = AppColors::of(this).danger;
    // At 12 % opacity the background shows through and the text in the full colour stays readable.
    tint.setAlphaF(0.12f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace corvane::ui

#include "moc_auth_error_banner.cpp"
