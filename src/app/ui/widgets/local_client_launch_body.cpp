#include "local_client_launch_body.h"

#include "corvane_brand_lockup.h"

#include "ui/kit/circular_spinner.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

LocalClientLaunchBody::LocalClientLaunchBody(const QString& status, QWidget* parent)
    : QWidget(parent)
    , m_statusBox(new QWidget)
    , m_status(new QLabel)
    , m_spinner(new CircularSpinner(28, 2.5))
{
    setObjectName(QStringLiteral("local-launch-body"));
    m_status->setObjectName(QStringLiteral("local-launch-status"));
    m_status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_status->setWordWrap(true);
    QFont font = m_status->font();
    font.setPixelSize(14);
    m_status->setFont(font);
    auto* statusLayout = new QVBoxLayout(m_statusBox);
    statusLayout->setContentsMargins(0, 20, 0, 0);
    statusLayout->addWidget(m_status);
    m_statusBox->setFixedHeight(20 + 44);

    auto* column = new QWidget;
    column->setMaximumWidth(420);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(32, 0, 32, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(new CorvaneBrandLockup(72, false), 0, Qt::AlignHCenter);
    columnLayout->addSpacing(32);
    columnLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    columnLayout->addWidget(m_statusBox);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    setStatus(status);
    applyColors();
}

void LocalClientLaunchBody::setStatus(const QString& status)
{
    const QString trimmed = status.trimmed();
    m_status->setText(trimmed);
    m_statusBox->setVisible(!trimmed.isEmpty());
}

QString LocalClientLaunchBody::status() const
{
    return m_status->text();
}

bool LocalClientLaunchBody::showsStatus() const
{
    return !m_statusBox->isHidden();
}

void LocalClientLaunchBody::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void LocalClientLaunchBody::applyColors()
{
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(AppColors::of(this).textSecondary)));
}

void LocalClientLaunchBody::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppColors::of(this).background);
}

} // namespace corvane::ui
