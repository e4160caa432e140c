#include "tunnel_back_pressure.h"

#include <algorithm>

namespace corvane::remote {

TunnelBackPressure::TunnelBackPressure(qint64 highWaterBytes, qint64 lowWaterBytes, QObject* parent)
    : QObject(parent)
    , m_highWater(std::max<qint64>(highWaterBytes, 1))
    , m_lowWater(std::clamp<qint64>(lowWaterBytes, 0, m_highWater))
{
}

void TunnelBackPressure::update(qint64 unsentBytes)
{
    if (!m_holding && unsentBytes > m_highWater) {
        m_holding = true;
        Q_EMIT holding();
    } else if (m_holding && unsentBytes <= m_lowWater) {
        m_holding = false;
        Q_EMIT released();
    }
}

} // namespace corvane::remote

#include "moc_tunnel_back_pressure.cpp"
