#pragma once

#include <QByteArray>
#include <QObject>

#include <sys/types.h>

class QSocketNotifier;

namespace corvane::fuzz {

// The browsers of the exchange fuzz target, in a process of their own: they
// send, read, pause, close and reset while the agent's server is at work,
// not only between two turns of its event loop (a browser that leaves while
// the server is inside a write is what a client in the server's own thread
// never shows).
//
// The process is forked once, before the application object exists, and
// runs one script after the other (run()); it allocates nothing, so it may
// be forked from a process with threads too. It ends with this object (or
// with the fuzzer's process).
//
// A script is a list of steps of two bytes each, an operation and its
// argument, over at most two connections to 127.0.0.1:<port>:
//
//   op % 12   what the current connection does (connected at its first step)
//   0  send   the next <arg> bytes of the request bytes (0: all that are left)
//   1  send   all request bytes that are left
//   2  read   up to 2^(arg % 24) bytes as they come
//   3  read   up to 2^(arg % 21) bytes slowly, 512 bytes and a pause at a time
//   4  read   until the end of an answer head ("\r\n\r\n")
//   5  pause  arg * 20 microseconds
//   6  close
//   7  reset  (SO_LINGER 0, then close)
//   8  shut   its sending side (the server reads the end)
//   9  switch to the other connection
//   10 read   what is there now, at most arg * 64 bytes, without waiting
//   11 wait   until something can be read, without reading it
//
// A read ends when no first byte came within 250 ms, or after 100 ms
// without bytes. When the steps are done, the current connection sends what
// is left of the request bytes, every connection reads as a read step does
// (at most 4 MiB), and closes. A script ends after 3 s whatever its steps
// say (its connections reset).
class BrowserRunner final : public QObject {
    Q_OBJECT
public:
    // Receive windows of the browsers' connections (0: the system's).
    static constexpr int windows[4] = { 0, 4 * 1024, 32 * 1024, 256 * 1024 };

    BrowserRunner();
    ~BrowserRunner() override;
    Q_DISABLE_COPY_MOVE(BrowserRunner)

    // Call once the application object exists: finished() needs its event
    // loop.
    void watch();
    // Starts one script; finished() follows when its connections are
    // closed. False when the process is gone.
    bool run(quint16 port, int window, QByteArrayView steps, QByteArrayView requestBytes);
    // The process is there (finished() also comes when it went away).
    bool isRunning() const { return m_channel >= 0; }
    // Ends the process and waits for it; call before the application object
    // goes.
    void stop();

Q_SIGNALS:
    void finished();

private:
    pid_t m_child = -1;
    int m_channel = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace corvane::fuzz
