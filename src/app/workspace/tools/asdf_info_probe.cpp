#include "asdf_info_probe.h"

#include "asdf_commands.h"

#include "workspace/process/executable_lookup.h"

#include <QCoreApplication>

namespace corvane::workspace {

// Suspends a row until the running probe has its answer. A plain pointer:
// the waiting coroutine holds the probe alive.
struct AsdfInfoProbe::Waiter {
    AsdfInfoProbe* probe;

    bool await_ready() const noexcept { return probe->m_state == State::done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { probe->m_waiters.append(handle); }
    void await_resume() const noexcept { }
};

AsdfInfoProbe::AsdfInfoProbe(const ExecutableLookup& lookup, const AsdfCommands& asdf)
    : m_lookup(lookup)
    , m_asdf(asdf)
{
}

QCoro::Task<AsdfInfo> AsdfInfoProbe::info()
{
    const std::shared_ptr<AsdfInfoProbe> self = shared_from_this();
    if (m_state == State::idle)
        co_await run();
    else if (m_state == State::running)
        co_await Waiter { this };
    if (m_error)
        std::rethrow_exception(m_error);
    // A copy for each row: QCoro moves from the value handed to co_return.
    AsdfInfo info = *m_info;
    co_return info;
}

QCoro::Task<> AsdfInfoProbe::run()
{
    m_state = State::running;
    try {
        AsdfInfo info;
        info.hasAsdf = co_await m_lookup.commandExists(QStringLiteral("asdf"));
        if (info.hasAsdf)
            info.plugins = co_await m_asdf.loadInstalledAsdfPluginNames();
        m_info = std::move(info);
    } catch (...) {
        m_error = std::current_exception();
    }
    m_state = State::done;
    wakeWaiters();
}

// The waiting rows go on from the event loop, not inside this row's run.
void AsdfInfoProbe::wakeWaiters()
{
    for (const std::coroutine_handle<> waiter : std::exchange(m_waiters, {})) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

} // namespace corvane::workspace
