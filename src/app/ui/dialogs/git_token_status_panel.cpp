/*
 * Draws the bordered token status panel and builds the spinner line used in its place. The
 * constructor fixes dot, text, button and validity line, and no method changes them later, so a
 * new status needs a new panel. The dot and the border look their colours up each time they are
 * painted.
 */
#include "git_token_status_panel.h"

#include "ui/kit/circular_spinner.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int dotSize = 8;

// The status dot; its colour follows the theme.
class StatusDot final : public QWidget {
public:
    explicit StatusDot(bool healthy)
        : m_healthy(healthy)
    {
        setFixedSize(dotSize, dotSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColorPalette& colors = AppColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_healthy ? colors.success : colors.warning);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool m_healthy;
};

} // namespace

GitTokenStatusPanel::GitTokenStatusPanel(bool healthy, const QString& text, const std::optional<QString>& validity,
    QAbstractButton* trailing, QWidget* parent)
    : QWidget(parent)
    , m_healthy(healthy)
    , m_text(new ThemedLabel(text))
{
    setObjectName(QStringLiteral("local-git-token-status"));
    m_text->setObjectName(QStringLiteral("local-git-token-status-text"));
    m_text->setFontSpec(13);
    m_text->setWordWrap(true);
    // The row has no widget yet. Its items become children of the panel when addLayout() attaches
    // it below, so the panel then owns the trailing button too.
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new StatusDot(healthy), 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 10, 10);
    layout->setSpacing(6);
    layout->addLayout(row);
    // A value that is present but empty still adds a line; only a missing one leaves m_validity
    // null.
    if (validity) {
        m_validity = new ThemedLabel(*validity);
        m_validity->setObjectName(QStringLiteral("local-git-token-validity"));
        m_validity->setFontSpec(12);
        m_validity->setColorRole(&AppColorPalette::textSecondary);
        m_validity->setWordWrap(true);
        layout->addWidget(m_validity);
    }
}

QString GitTokenStatusPanel::text() const
{
    return m_text->text();
}

QString GitTokenStatusPanel::validity() const
{
    return m_validity ? m_validity->text() : QString();
}

// The line comes back without a parent, so the caller has to place it in a layout or own it.
QWidget* GitTokenStatusPanel::checkingLine(const QString& text)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("local-git-token-checking"));
    auto* label = new ThemedLabel(text);
    label->setFontSpec(13);
    label->setColorRole(&AppColorPalette::textSecondary);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    layout->addWidget(new CircularSpinner(16, 2.0), 0, Qt::AlignVCenter);
    layout->addWidget(label, 1, Qt::AlignVCenter);
    return line;
}

void GitTokenStatusPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::of(this).border, 1));
    painter.setBrush(Qt::NoBrush);
    // The 1 px pen is centred on the outline, so half a pixel is taken off each side to keep it
    // inside. In a panel of 200 by 40 the outline runs from 0.5 to 199.5 and from 0.5 to 39.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace corvane::ui

#include "moc_git_token_status_panel.cpp"
