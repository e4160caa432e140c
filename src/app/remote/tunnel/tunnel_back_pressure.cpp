/*
 * Keeps two hold flags over the same marks: one judges the unsent bytes alone, the other the
 * unsent and gathered bytes together. Changes to a count or to the list of answers go through
 * evaluate(), which settles both flags before it emits, so a slot that asks mayRead() gets the new
 * state.
 */
#include "tunnel_back_pressure.h"

#include <algorithm>

namespace corvane::remote {

// m_highWater must stay declared before m_lowWater, whose clamp uses it; being at least 1, it
// keeps the clamp's bounds in order.
TunnelBackPressure::TunnelBackPressure(qint64 highWaterBytes, qint64 lowWaterBytes, QObject* parent)
    : QObject(parent)
    , m_highWater(std::max<qint64>(highWaterBytes, 1))
    , m_lowWater(std::clamp<qint64>(lowWaterBytes, 0, m_highWater))
{
}

void TunnelBackPressure::update(qint64 unsentBytes)
{
    m_unsent = std::max<qint64>(unsentBytes, 0);
    evaluate(false);
}

void TunnelBackPressure::beginAnswer(const QObject* answer)
{
    if (m_answers.contains(answer))
        return;
    m_answers.append(answer);
    evaluate(m_answers.size() == 1);
}

void TunnelBackPressure::gathered(qint64 bytes)
{
    m_gathered += bytes;
    evaluate(false);
}

void TunnelBackPressure::endAnswer(const QObject* answer, qint64 gatheredBytes)
{
    m_gathered = std::max<qint64>(m_gathered - gatheredBytes, 0);
    const qsizetype index = m_answers.indexOf(answer);
    if (index >= 0)
        m_answers.removeAt(index);
    // Removing index 0 makes the next answer the lead, which may have to resume although neither
    // flag changed.
    evaluate(index == 0);
}

bool TunnelBackPressure::mayRead(const QObject* answer) const
{
    if (!m_answers.isEmpty() && m_answers.constFirst() == answer)
        return !m_unsentHolding;
    return !m_holding;
}

// Each flag changes above the high-water mark and back at or below the
// low-water mark, so that reading does not stop and go for every piece.
void TunnelBackPressure::evaluate(bool leadChanged)
{
    const auto crossed = [this](bool& flag, qint64 bytes) {
        const bool was = flag;
        if (!flag && bytes > m_highWater)
            flag = true;
        else if (flag && bytes <= m_lowWater)
            flag = false;
        return flag != was;
    };
    // With marks 100 and 40, 30 unsent and 80 gathered bytes set only m_holding: the lead reads on
    // while the others wait for a total of 40 or less.
    const bool unsentChanged = crossed(m_unsentHolding, m_unsent);
    const bool holdingChanged = crossed(m_holding, m_unsent + m_gathered);
    if (holdingChanged && m_holding)
        Q_EMIT holding();
    else if (holdingChanged)
        Q_EMIT released();
    if (holdingChanged || unsentChanged || leadChanged)
        Q_EMIT readersChanged();
}

} // namespace corvane::remote

#include "moc_tunnel_back_pressure.cpp"
