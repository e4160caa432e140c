/*
 * Lets several coroutines wait for one outcome, which is kept so that late callers get it too.
 */
#include "token_refresh_flight.h"

#include <QCoroSignal>

namespace corvane::session {

QCoro::Task<> TokenRefreshFlight::wait()
{
    // After finish() the signal has already gone out, so waiting for it would never end.
    if (!m_done)
        co_await qCoro(this, &TokenRefreshFlight::finished);
    if (m_error)
        std::rethrow_exception(m_error);
}

void TokenRefreshFlight::finish(std::exception_ptr error)
{
    // Both fields are set before the signal so that a resumed waiter finds the outcome.
    m_done = true;
    m_error = std::move(error);
    Q_EMIT finished();
}

} // namespace corvane::session

#include "moc_token_refresh_flight.cpp"
