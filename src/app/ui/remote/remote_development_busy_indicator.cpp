/*
 * Centres a smaller spinner inside a larger one and counts as spinning only while both turn.
 */
#include "remote_development_busy_indicator.h"

#include "ui/kit/circular_spinner.h"

namespace corvane::ui {

RemoteDevelopmentBusyIndicator::RemoteDevelopmentBusyIndicator(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_outer(new CircularSpinner(diameter, 3.5, this))
    , m_inner(new CircularSpinner(diameter * 6 / 11, 3.0, this))
{
    setObjectName(QStringLiteral("local-remote-dev-busy"));
    setFixedSize(diameter, diameter);
    // For a diameter of 44 the inner spinner gets 44 * 6 / 11 = 24; at that width the offset is
    // 10.
    const int offset = (diameter - m_inner->width()) / 2;
    m_inner->move(offset, offset);
}

bool RemoteDevelopmentBusyIndicator::isSpinning() const
{
    return m_outer->isSpinning() && m_inner->isSpinning();
}

} // namespace corvane::ui

#include "moc_remote_development_busy_indicator.cpp"
