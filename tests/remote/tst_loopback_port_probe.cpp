// The port probe of a project start: whether something accepts a connection
// on 127.0.0.1 at a port, within a time limit. The test runs with freed
// memory filled, so a probe that destroys its socket while Qt is still
// inside the socket's signal crashes here.

#include "remote/codeserver/loopback_port_probe.h"

#include "support/await_task.h"
#include "support/refusing_port.h"
#include "support/test_environment.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <vector>

using namespace std::chrono_literals;
using corvane::remote::loopbackPortAnswers;
using corvane::testing::awaitTask;

namespace {

// A loopback port whose listener never accepts and whose backlog is full:
// a further connect is neither accepted nor refused, it waits.
class SilentPort final {
public:
    SilentPort()
        : m_listener(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("SilentPort: no listener");
        m_port = ntohs(address.sin_port);
        // The backlog of 0 holds one connection nobody accepts; then it is full.
        m_filler.connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
        if (!m_filler.waitForConnected(5000))
            qFatal("SilentPort: the backlog did not fill");
    }
    ~SilentPort() { ::close(m_listener); }
    Q_DISABLE_COPY_MOVE(SilentPort)

    quint16 port() const { return m_port; }

private:
    int m_listener;
    quint16 m_port = 0;
    QTcpSocket m_filler;
};

} // namespace

class TestLoopbackPortProbe : public QObject {
    Q_OBJECT

private slots:
    // Each answer comes from the socket's own signal (connected, refused)
    // or from the limit; several probes at once, as concurrent project
    // starts make them.
    void probeAnswers_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("answers");
        QTest::newRow("a listener") << QStringLiteral("listener") << true;
        QTest::newRow("nothing listens") << QStringLiteral("refusing") << false;
        QTest::newRow("a listener that never accepts") << QStringLiteral("silent") << false;
    }
    void probeAnswers()
    {
        QFETCH(QString, peer);
        QFETCH(bool, answers);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const corvane::testing::RefusingPort refusing;
        std::optional<SilentPort> silent;
        quint16 port = 0;
        if (peer == QLatin1String("listener")) {
            port = listener.serverPort();
        } else if (peer == QLatin1String("refusing")) {
            port = refusing.port();
        } else {
            silent.emplace();
            port = silent->port();
        }

        constexpr std::chrono::milliseconds limit = 300ms;
        QElapsedTimer took;
        took.start();
        for (int round = 0; round < 3; ++round) {
            std::vector<QCoro::Task<bool>> probes;
            for (int i = 0; i < 8; ++i)
                probes.push_back(loopbackPortAnswers(port, limit));
            for (QCoro::Task<bool>& probe : probes)
                QCOMPARE(awaitTask(std::move(probe)), answers);
        }
        // A probe ends at its limit at the latest; the rounds run one after
        // the other.
        QVERIFY2(took.elapsed() < 3 * (limit.count() + 2000), qPrintable(QString::number(took.elapsed())));
    }
};

CORVANE_TEST_MAIN(TestLoopbackPortProbe)
#include "tst_loopback_port_probe.moc"
