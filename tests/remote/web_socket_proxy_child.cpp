// A child process of the proxy's memory test: the agent's side alone, its
// HTTP server and the code-server proxy, so that the test reads its resident
// memory as the system counts it (/proc/<pid>/status) while browsers' sockets
// go through it. Arguments: code-server's port on 127.0.0.1, the budget of
// unfinished WebSocket messages and the largest message, in bytes. It prints
// "port <n>" once it listens, and runs until it is ended.

#include "fakes/http/function_handler.h"

#include "net/http_server.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <cstdio>

using namespace corvane;
using Proxy = remote::WorkspaceAgentCodeServerProxy;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: corvane_web_socket_proxy_child <code-server port> <budget> <largest message>\n", stderr);
        return 2;
    }
    Proxy::Options options;
    options.maxGatheredWebSocketBytes = arguments.at(2).toLongLong();
    options.maxWebSocketMessageBytes = arguments.at(3).toLongLong();
    Proxy proxy(options, nullptr);

    remote::CodeServerInstance instance;
    instance.projectId = QStringLiteral("p-1");
    instance.projectSlug = QStringLiteral("shop");
    instance.upstreamPort = arguments.at(1).toInt();
    instance.status = remote::CodeServerInstance::running;
    instance.workspacePath = QStringLiteral("/home/dev/workspace/shop");
    const auto prefixOf = [&instance](const net::HttpRequest& request) {
        return Proxy::publicPrefixFor(
            instance.projectSlug, QString::fromLatin1(request.target).section(QLatin1Char('?'), 0, 0));
    };
    testing::FunctionHandler handler([&](net::HttpRequest request) {
        const QString prefix = prefixOf(request);
        return proxy.handle(instance, prefix, std::move(request), true);
    });
    handler.upgrade = [&](const net::HttpRequest& request, QTcpSocket* socket) {
        proxy.handleUpgrade(instance, prefixOf(request), request, socket, true);
    };
    net::HttpServer server(handler);
    server.setLimits(Proxy::serverLimits());
    if (!server.listen(QHostAddress::LocalHost))
        return 1;
    std::printf("port %u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
