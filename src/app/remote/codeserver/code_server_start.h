#pragma once

#include <QString>

#include <functional>

namespace corvane::remote {

// A start of a project's code-server under way, from its first step on (for
// the agent: the fetch of the configuration, the check of the tools, the
// clone) to its end. The controller keeps it while a copy of it is held
// (CodeServers::beginStart) and marks it stopped when the project or all are
// stopped, or when another start of the slug reaches code-server; the start
// checks the mark after each wait and fails then, ending what it started. A
// step that would run on long after the mark (the clone, a look-up of
// code-server) is ended by the stop action.
class CodeServerStart final {
public:
    explicit CodeServerStart(QString slug, QString key = {});
    Q_DISABLE_COPY_MOVE(CodeServerStart)

    const QString& slug() const { return m_slug; }
    // The instance's key (the project's id, else the slug) once the start
    // knows it; empty before.
    const QString& key() const { return m_key; }
    void setKey(QString key) { m_key = std::move(key); }
    // The port it holds, 0 until it is picked.
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }

    bool isStopped() const { return m_stopped; }
    // Marks it stopped and runs the stop action, once.
    void stop();
    // What a stop does besides the mark while a step runs that the mark
    // alone would not end (the clone's cancel); it runs at once when the
    // start is stopped already. An empty action clears it.
    void setStopAction(std::function<void()> action);
    // Raises core::StateError once the start has been stopped.
    void failIfStopped() const;
    // The text of that error.
    static QString stoppedMessage();

private:
    QString m_slug;
    QString m_key;
    int m_port = 0;
    bool m_stopped = false;
    std::function<void()> m_stopAction;
};

} // namespace corvane::remote
