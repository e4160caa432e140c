#pragma once

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace corvane::workspace {

class AsdfCommands;
class ExecutableLookup;

// Whether asdf is there and which plug-ins it has.
struct AsdfInfo {
    bool hasAsdf = false;
    QSet<QString> plugins;
};

// The one asdf probe that all plug-in rows of a catalogue share: the first
// row to ask starts it, every later one awaits the same answer (or error).
// Build it with std::make_shared; each new catalogue gets a new probe.
class AsdfInfoProbe final : public std::enable_shared_from_this<AsdfInfoProbe> {
public:
    // Both must outlive the probe.
    AsdfInfoProbe(const ExecutableLookup& lookup, const AsdfCommands& asdf);
    Q_DISABLE_COPY_MOVE(AsdfInfoProbe)

    QCoro::Task<AsdfInfo> info();

private:
    enum class State { idle, running, done };
    struct Waiter;

    QCoro::Task<> run();
    void wakeWaiters();

    const ExecutableLookup& m_lookup;
    const AsdfCommands& m_asdf;
    State m_state = State::idle;
    std::optional<AsdfInfo> m_info;
    std::exception_ptr m_error;
    QList<std::coroutine_handle<>> m_waiters;
};

} // namespace corvane::workspace
