#pragma once

#include "tool_install_session.h"

#include <QObject>

namespace corvane::workspace {

// A session's events as Qt signals, for screens: progressed for each event in
// order, then finished once with the outcome. Delivery starts from the event
// loop after construction, so signals connected right after it miss nothing.
// The watcher is the session's one consumer.
class ToolInstallSessionWatcher final : public QObject {
    Q_OBJECT
public:
    explicit ToolInstallSessionWatcher(ToolInstallSession session, QObject* parent = nullptr);

    const ToolInstallSession& session() const { return m_session; }
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void progressed(const corvane::workspace::ToolInstallProgress& event);
    void finished(corvane::workspace::DeveloperToolInstallState outcome);

private:
    void deliver();

    ToolInstallSession m_session;
    ToolInstallOutcome m_outcome;
    bool m_finished = false;
};

} // namespace corvane::workspace
