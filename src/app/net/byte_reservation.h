#pragma once

#include <QtGlobal>

#include <memory>

namespace corvane::net {

// Bytes held in memory, counted against a bound that many holders share
// (request bodies of all connections, unfinished WebSocket messages of all
// pipes); given back when the holder goes away.
class ByteReservation final {
public:
    ByteReservation() = default;
    explicit ByteReservation(std::shared_ptr<qint64> counter);
    ByteReservation(ByteReservation&& other) noexcept;
    ByteReservation& operator=(ByteReservation&& other) noexcept;
    ~ByteReservation();
    Q_DISABLE_COPY(ByteReservation)

    // Whether the bytes fit below the bound; they are counted when they do.
    bool tryAdd(qint64 bytes, qint64 bound);
    // Holds this many bytes in all: always when fewer than now, else
    // only while they fit below the bound (what was held stays then).
    bool tryHold(qint64 bytes, qint64 bound);
    qint64 bytes() const { return m_bytes; }
    void release();

private:
    std::shared_ptr<qint64> m_counter;
    qint64 m_bytes = 0;
};

} // namespace corvane::net
