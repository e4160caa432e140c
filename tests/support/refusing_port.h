#pragma once

#include <QTcpSocket>

namespace corvane::testing {

// A loopback port where nothing listens, held for the life of this object:
// the socket is bound but never listens, so a connect there is refused, and
// no other test running at the same time can take the port over (the bind
// does not share its address). A port merely listened on and closed again
// was free for the next test's server, which then answered in its place.
class RefusingPort final {
public:
    RefusingPort();
    Q_DISABLE_COPY_MOVE(RefusingPort)

    quint16 port() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
};

} // namespace corvane::testing
