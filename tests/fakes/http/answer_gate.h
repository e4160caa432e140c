#pragma once

#include <QCoroTask>
#include <QObject>

namespace corvane::testing {

// Holds answers back until the test opens it: a route does
// `co_await gate.wait();` and answers once the test calls open(). Once open,
// wait() passes at once. A gate that goes away releases its waiters.
class AnswerGate final : public QObject {
    Q_OBJECT
public:
    explicit AnswerGate(QObject* parent = nullptr);
    ~AnswerGate() override;
    Q_DISABLE_COPY_MOVE(AnswerGate)

    QCoro::Task<> wait();
    void open();
    bool isOpen() const { return m_open; }
    // Waiters not yet released: lets a test wait until a request has reached
    // its route (QTRY_COMPARE(gate.waiting(), 1)).
    int waiting() const { return m_waiting; }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
    int m_waiting = 0;
};

} // namespace corvane::testing
