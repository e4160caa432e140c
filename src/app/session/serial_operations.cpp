#include "serial_operations.h"

#include <QCoroSignal>
#include <QObject>

#include <utility>

namespace corvane::session {

// The end of one turn, which the next turn waits for.
class SerialTurnEnd final : public QObject {
    Q_OBJECT
public:
    // Completes when the turn has ended.
    QCoro::Task<> wait()
    {
        if (!m_done)
            co_await qCoro(this, &SerialTurnEnd::finished);
    }
    void finish()
    {
        m_done = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
};

QCoro::Task<SerialOperations::Turn> SerialOperations::waitForTurn()
{
    auto mine = std::make_shared<SerialTurnEnd>();
    const std::shared_ptr<SerialTurnEnd> previous = std::exchange(m_last, mine);
    if (previous)
        co_await previous->wait();
    co_return Turn(mine.get(), [mine](void*) { mine->finish(); });
}

} // namespace corvane::session

#include "serial_operations.moc"
