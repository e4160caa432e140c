#pragma once

#include <QCoroTask>
#include <QObject>

#include <exception>

namespace corvane::session {

// One running token refresh that other callers wait for instead of starting
// their own; its failure reaches every waiter.
class TokenRefreshFlight final : public QObject {
    Q_OBJECT
public:
    TokenRefreshFlight() = default;

    // Completes when the refresh has ended; raises its error.
    QCoro::Task<> wait();
    void finish(std::exception_ptr error);

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    std::exception_ptr m_error;
};

} // namespace corvane::session
