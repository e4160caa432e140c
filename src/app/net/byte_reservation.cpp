/*
 * Tracks one holder's share of a shared counter. tryAdd() raises both together, release() takes
 * the share out again, and a move hands it over, so that no byte is given back twice.
 */
#include "byte_reservation.h"

#include <utility>

namespace corvane::net {

ByteReservation::ByteReservation(std::shared_ptr<qint64> counter)
    : m_counter(std::move(counter))
{
}

ByteReservation::ByteReservation(ByteReservation&& other) noexcept
    : m_counter(std::move(other.m_counter))
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

ByteReservation& ByteReservation::operator=(ByteReservation&& other) noexcept
{
    if (this != &other) {
        // The old share must go back to the old counter before that pointer is replaced.
        release();
        m_counter = std::move(other.m_counter);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

ByteReservation::~ByteReservation()
{
    release();
}

bool ByteReservation::tryAdd(qint64 bytes, qint64 bound)
{
    if (!m_counter || bytes <= 0)
        return true;
    // The bound itself is allowed: with 90 counted and a bound of 100, 10 more fit and 11 do not.
    if (*m_counter + bytes > bound)
        return false;
    *m_counter += bytes;
    m_bytes += bytes;
    return true;
}

bool ByteReservation::tryHold(qint64 bytes, qint64 bound)
{
    // With 30 held, asking for 50 adds 20, and asking for 10 gives 20 back.
    if (bytes >= m_bytes)
        return tryAdd(bytes - m_bytes, bound);
    if (m_counter)
        *m_counter -= m_bytes - bytes;
    m_bytes = bytes;
    return true;
}

void ByteReservation::release()
{
    if (m_counter)
        *m_counter -= std::exchange(m_bytes, 0);
}

} // namespace corvane::net
