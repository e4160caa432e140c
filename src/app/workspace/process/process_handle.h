#pragma once

#include <QtGlobal>

#include <optional>

namespace corvane::workspace {

// A hold on one running process that no later process given the same id can
// take over (Linux: a process descriptor, pidfd; macOS: the id with the
// start time read when the hold was taken). It tells whether that process
// still runs and signals it, also where /proc cannot be read. Taken right
// after the process was started, it is the started process.
class ProcessHandle final {
public:
    // Takes a hold on the process with the id; none (isValid() false) when
    // there is no such process or no hold can be taken (Linux: errno then
    // tells why; ENOSYS where the kernel has no process descriptors).
    explicit ProcessHandle(qint64 processId);
    ~ProcessHandle();
    Q_DISABLE_COPY_MOVE(ProcessHandle)

    bool isValid() const;
    // Whether the process runs (not ended; one that waits to be reaped has).
    bool isAlive() const;
    // Sends the signal to that process while it runs. Answers whether it
    // was sent.
    bool signal(int signal) const;
    qint64 processId() const { return m_processId; }
    // The process's id as /proc names it while it runs (Linux: the "Pid:"
    // line of the descriptor's /proc/self/fdinfo entry, which names it in
    // the process-id namespace of that /proc, also another namespace's than
    // this process's); none when it has ended or that /proc does not show
    // it. macOS: its id.
    std::optional<qint64> procProcessId() const;

private:
    qint64 m_processId = 0;
    // Linux: the pidfd; macOS: the start time.
    qint64 m_hold = -1;
};

} // namespace corvane::workspace
