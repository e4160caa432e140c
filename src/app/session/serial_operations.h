#pragma once

#include <QCoroTask>

#include <memory>

namespace corvane::session {

class SerialTurnEnd;

// Runs asynchronous operations one after another in the order in which they
// asked for their turn. A turn is asked for when waitForTurn() is called (the
// call takes its place at once, before it first waits), and held until the
// returned Turn goes.
class SerialOperations final {
public:
    using Turn = std::shared_ptr<void>;

    SerialOperations() = default;
    Q_DISABLE_COPY_MOVE(SerialOperations)

    QCoro::Task<Turn> waitForTurn();

private:
    // The end of the latest turn asked for.
    std::shared_ptr<SerialTurnEnd> m_last;
};

} // namespace corvane::session
