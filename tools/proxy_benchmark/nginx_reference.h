#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace corvane::benchmark {

// nginx as the reference proxy: one worker (one event loop, like the agent),
// started on a free port of 127.0.0.1 with a configuration of its own in a
// temporary folder, proxying /project/bench/ to the same upstream with
// kept-alive upstream connections and WebSocket upgrades. Stopped when the
// object goes away.
class NginxReference final {
public:
    NginxReference(QString executable, quint16 upstreamPort);
    ~NginxReference();

    // False (see error()) when nginx did not start.
    bool start();
    quint16 port() const { return m_port; }
    // The worker's process id, for its memory; 0 when unknown.
    qint64 workerPid() const;
    QString error() const { return m_error; }

private:
    QString configuration() const;

    QString m_executable;
    quint16 m_upstreamPort;
    quint16 m_port = 0;
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
};

} // namespace corvane::benchmark
