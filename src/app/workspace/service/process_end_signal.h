#pragma once

#include <QObject>
#include <QProcess>

namespace corvane::workspace {

// Turns the two ways a process stops running (it finished, or it could not
// be started) into one signal that a coroutine can await.
class ProcessEndSignal final : public QObject {
    Q_OBJECT
public:
    explicit ProcessEndSignal(QProcess& process);

Q_SIGNALS:
    void ended();
};

} // namespace corvane::workspace
