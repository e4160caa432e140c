#pragma once

#include <QObject>

namespace corvane::remote {

// Whether the tunnel takes more from the local side. While more than the
// high-water mark waits unsent on the tunnel's socket (a gateway that reads
// slowly), the local side is not read: the local WebSockets and the replayed
// answers pause (holding()); once it is below the low-water mark they go on
// (released()).
class TunnelBackPressure final : public QObject {
    Q_OBJECT
public:
    TunnelBackPressure(qint64 highWaterBytes, qint64 lowWaterBytes, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(TunnelBackPressure)

    // The bytes unsent on the tunnel now: after a send, after a write, and 0
    // when there is no tunnel.
    void update(qint64 unsentBytes);
    bool isHolding() const { return m_holding; }

Q_SIGNALS:
    void holding();
    void released();

private:
    qint64 m_highWater;
    qint64 m_lowWater;
    bool m_holding = false;
};

} // namespace corvane::remote
