#include "serial_operations.h"

#include "token_refresh_flight.h"

#include <utility>

namespace corvane::session {

QCoro::Task<SerialOperations::Turn> SerialOperations::waitForTurn()
{
    // A flight is a one-shot completion: each turn ends its own, and the next
    // turn waits for it.
    auto mine = std::make_shared<TokenRefreshFlight>();
    const std::shared_ptr<TokenRefreshFlight> previous = std::exchange(m_last, mine);
    if (previous)
        co_await previous->wait(); // finished without an error, always
    co_return Turn(mine.get(), [mine](void*) { mine->finish(nullptr); });
}

} // namespace corvane::session
