/*
 * Drains a session's stream on each wake, records every event for the outcome and passes it on as
 * a signal.
 */
#include "tool_install_session_watcher.h"

#include <QPointer>

#include <utility>

namespace corvane::workspace {

ToolInstallSessionWatcher::ToolInstallSessionWatcher(ToolInstallSession session, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
{
    m_session.progress().setReadableHandler(this, [this]() { deliver(); });
}

void ToolInstallSessionWatcher::deliver()
{
    // Tells the loop whether a slot deleted the watcher, after which no member may be used.
    const QPointer<ToolInstallSessionWatcher> alive(this);
    const ProgressStream<ToolInstallProgress> stream = m_session.progress();
    while (const std::optional<ToolInstallProgress> event = stream.take()) {
        m_outcome.record(*event);
        Q_EMIT progressed(*event);
        if (!alive)
            return; // a receiver destroyed the watcher
    }
    // An event added by a slot is taken in the same loop but also schedules another wake, so
    // deliver() can run again after the end; the flag keeps finished to one emission.
    if (stream.atEnd() && !m_finished) {
        m_finished = true;
        Q_EMIT finished(m_outcome.result());
    }
}

} // namespace corvane::workspace

#include "moc_tool_install_session_watcher.cpp"
