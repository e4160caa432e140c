#pragma once

#include <QList>
#include <QObject>

namespace corvane::remote {

// Whether the tunnel takes more from the local side. What waits unsent on the
// tunnel's socket (a gateway that reads slowly) and what replayed answers
// have read but not yet handed to the tunnel count together: above the
// high-water mark the local side is not read (the local WebSockets and the
// replayed answers pause, holding()); at or below the low-water mark it is
// read again (released()).
//
// A replayed answer is sent only once it is read whole, so one of them must
// go on while the others wait: the replay whose answer began first (the
// lead) reads as long as the unsent bytes alone are not above the mark.
class TunnelBackPressure final : public QObject {
    Q_OBJECT
public:
    TunnelBackPressure(qint64 highWaterBytes, qint64 lowWaterBytes, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(TunnelBackPressure)

    // The bytes unsent on the tunnel now: after a send, after a write, and 0
    // when there is no tunnel.
    void update(qint64 unsentBytes);
    bool isHolding() const { return m_holding; }

    // A replayed answer whose body is being read: from its head on, bytes it
    // reads count (gathered()) until it ends (endAnswer(), with all it
    // gathered).
    void beginAnswer(const QObject* answer);
    void gathered(qint64 bytes);
    void endAnswer(const QObject* answer, qint64 gatheredBytes);
    // Whether that answer may be read now.
    bool mayRead(const QObject* answer) const;

Q_SIGNALS:
    void holding();
    void released();
    // What mayRead() says may have changed.
    void readersChanged();

private:
    void evaluate(bool leadChanged);

    qint64 m_highWater;
    qint64 m_lowWater;
    qint64 m_unsent = 0;
    qint64 m_gathered = 0;
    bool m_holding = false;
    bool m_unsentHolding = false;
    // The answers being read, the lead first.
    QList<const QObject*> m_answers;
};

} // namespace corvane::remote
