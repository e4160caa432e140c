#include "local_client_launch_body.h"

#include "corvane_brand_lockup.h"

#include "ui/kit/circular_spinner.h"
#include "ui/kit/text_block.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

LocalClientLaunchBody::LocalClientLaunchBody(const QString& status, QWidget* parent)
    : QWidget(parent)
    , m_column(new QWidget)
    , m_statusBox(new QWidget)
    , m_status(new TextBlock(14, 1.4))
    , m_spinner(new CircularSpinner(28, 2.5))
{
    setObjectName(QStringLiteral("local-launch-body"));
    m_status->setObjectName(QStringLiteral("local-launch-status"));
    // 20 px above the text, then a box of the column's full width and 44 px.
    auto* statusLayout = new QVBoxLayout(m_statusBox);
    statusLayout->setContentsMargins(0, 20, 0, 0);
    statusLayout->setSpacing(0);
    statusLayout->addWidget(m_status);
    m_statusBox->setFixedHeight(20 + 44);

    // As wide as the room allows up to 420 px (the status box spans it), as
    // high as its content.
    QWidget* column = m_column;
    column->setObjectName(QStringLiteral("local-launch-column"));
    column->setMaximumWidth(420);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(32, 0, 32, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(new CorvaneBrandLockup(72, false), 0, Qt::AlignHCenter);
    columnLayout->addSpacing(32);
    columnLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    columnLayout->addWidget(m_statusBox);

    // Centred both ways: the column takes the width first (up to its
    // maximum), the two sides share what is left.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(0);
    row->addWidget(column, 1);
    row->addStretch(0);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    outer->addLayout(row);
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
    m_status->setColor(AppColors::of(this).textSecondary);
}

void LocalClientLaunchBody::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppColors::of(this).background);
}

} // namespace corvane::ui

#include "moc_local_client_launch_body.cpp"
