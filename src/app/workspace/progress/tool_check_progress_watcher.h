#pragma once

#include "progress_stream.h"
#include "tool_check_progress.h"

#include <QObject>

namespace corvane::workspace {

// The tool check's events as Qt signals, for screens: progressed for each
// event in order, then finished once when the stream ends; completed tells
// whether the last event (done) arrived. Delivery starts from the event loop
// after construction.
class ToolCheckProgressWatcher final : public QObject {
    Q_OBJECT
public:
    explicit ToolCheckProgressWatcher(ProgressStream<ToolCheckProgress> stream, QObject* parent = nullptr);

Q_SIGNALS:
    void progressed(const corvane::workspace::ToolCheckProgress& event);
    void finished(bool completed);

private:
    void deliver();

    ProgressStream<ToolCheckProgress> m_stream;
    bool m_completed = false;
    bool m_finished = false;
};

} // namespace corvane::workspace
