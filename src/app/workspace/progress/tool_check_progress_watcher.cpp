/*
 * Drains the stream whenever it becomes readable and passes its events on as signals.
 */
#include "tool_check_progress_watcher.h"

#include <QPointer>

#include <utility>

namespace corvane::workspace {

ToolCheckProgressWatcher::ToolCheckProgressWatcher(ProgressStream<ToolCheckProgress> stream, QObject* parent)
    : QObject(parent)
    , m_stream(std::move(stream))
{
    m_stream.setReadableHandler(this, [this]() { deliver(); });
}

void ToolCheckProgressWatcher::deliver()
{
    // A slot may delete the watcher during the emit, and the loop must then leave before it
    // touches a member.
    const QPointer<ToolCheckProgressWatcher> alive(this);
    while (const std::optional<ToolCheckProgress> event = m_stream.take()) {
        // Each event overwrites this, so the last one decides; a stream without events finishes
        // with false.
        m_completed = event->done();
        Q_EMIT progressed(*event);
        if (!alive)
            return; // a receiver destroyed the watcher
    }
    if (m_stream.atEnd() && !m_finished) {
        m_finished = true;
        Q_EMIT finished(m_completed);
    }
}

} // namespace corvane::workspace

#include "moc_tool_check_progress_watcher.cpp"
