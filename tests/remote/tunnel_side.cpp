// A child process of the tunnel's memory test: the app's side of the gateway
// tunnel, alone in its process, so that the test measures its resident
// memory (what the user sees) while the gateway, code-server's stand-ins and
// the checks run in the test's own process. With "proxy" it runs the
// agent's server and its code-server proxy as well (as in the app), in front
// of the code-server at the port. It runs until its standard input ends.
//
//   corvane_tunnel_side <gateway base URL> <port> [proxy] [<setting>=<value> ...]

#include "remote/tunnel_test_peers.h"

#include "remote/tunnel/remote_development_tunnel_service.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace corvane;
using namespace corvane::testing;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s <gateway base URL> <port> [proxy] [<setting>=<value> ...]\n", argv[0]);
        return 2;
    }
    const QString gatewayUrl = arguments.takeFirst();
    const auto port = quint16(arguments.takeFirst().toUInt());
    std::unique_ptr<ProxiedAgent> agent;
    if (!arguments.isEmpty() && arguments.constFirst() == QLatin1String("proxy")) {
        arguments.removeFirst();
        agent = std::make_unique<ProxiedAgent>(port);
        if (!agent->listen()) {
            std::fprintf(stderr, "the agent's server does not listen\n");
            return 1;
        }
    }
    const std::optional<remote::RemoteDevelopmentTunnelService::Settings> settings
        = tunnelSettingsFromArguments(arguments, agent ? agent->port() : port);
    if (!settings) {
        std::fprintf(stderr, "invalid settings: %s\n", qPrintable(arguments.join(QLatin1Char(' '))));
        return 2;
    }
    remote::RemoteDevelopmentTunnelService tunnel(*settings);
    const QCoro::Task<> started = tunnel.start(gatewayUrl, registration(QStringLiteral("computer-1")));

    // The test ends this process by closing its standard input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&input] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
