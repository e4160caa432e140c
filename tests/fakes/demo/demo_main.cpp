// corvane-demo-peers: the test peers as one program, so that the app can be
// run and looked at on this machine without a deployment (see the README and
// scripts/run-app.sh).

#include "demo_peers.h"
#include "demo_scenario.h"
#include "demo_workspace_files.h"

#include "core/app_exception.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Status 2 stands for bad options, an unusable scenario or workspace files that could not be
// written; a port that cannot be bound passes 1 instead.
int fail(const QString& text, int status = 2)
{
    std::fprintf(stderr, "corvane-demo-peers: %s\n", qPrintable(text));
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-demo-peers"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves the backend, the sign-in provider, the homepage and the Git server of the local demo on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"),
        QStringLiteral("The scenario file (default: %1).").arg(QStringLiteral(CORVANE_DEMO_SCENARIO)),
        QStringLiteral("file"), QStringLiteral(CORVANE_DEMO_SCENARIO));
    const QCommandLineOption portOption(QStringLiteral("base-port"),
        QStringLiteral("Backend on this port, sign-in provider, homepage and Git server on the next three "
                       "(default %1; 0: ports the system assigns).")
            .arg(DemoPeers::defaultBasePort),
        QStringLiteral("port"), QString::number(DemoPeers::defaultBasePort));
    const QCommandLineOption workspaceOption(QStringLiteral("write-workspace-files"),
        QStringLiteral("Write the workspace context and token files into this HOME, then end."),
        QStringLiteral("home"));
    parser.addOptions({ scenarioOption, portOption, workspaceOption });
    // Ends the program itself for --help and for unknown options, so the code below sees only
    // options that parsed.
    parser.process(application);

    bool portRead = false;
    const uint basePort = parser.value(portOption).toUInt(&portRead);
    // The last peer listens on the base port plus 3, and 65532 + 3 = 65535 is the highest port
    // there is. The limit also keeps the quint16 casts below from losing bits.
    if (!portRead || basePort > 65532)
        return fail(QStringLiteral("--base-port takes a port from 0 to 65532"));

    // Optional because a scenario has no public default constructor and is assigned inside the try
    // block.
    std::optional<DemoScenario> scenario;
    try {
        scenario = DemoScenario::fromFile(parser.value(scenarioOption));
    } catch (const core::AppException& error) {
        return fail(error.message());
    }

    // This mode writes the files without starting a peer, so the addresses can only be computed
    // from the base port. With 0 the system would choose the ports when the peers start, and the
    // files could not name them.
    if (parser.isSet(workspaceOption)) {
        if (basePort == 0)
            return fail(QStringLiteral("--write-workspace-files needs a fixed --base-port"));
        const DemoPeers::Addresses addresses = DemoPeers::addressesFor(quint16(basePort));
        try {
            writeDemoWorkspaceFiles(parser.value(workspaceOption),
                scenario->withAddresses(DemoPeers::placeholders(addresses)).workspace(), addresses.backend);
        } catch (const core::AppException& error) {
            return fail(error.message());
        }
        return 0;
    }

    DemoPeers peers;
    // Listening comes before serve(), which writes the ports actually bound into the scenario's
    // texts.
    if (const QString error = peers.listen(quint16(basePort)); !error.isEmpty())
        return fail(error + QStringLiteral(" (another demo still running? choose other ports with --base-port)"), 1);
    peers.serve(*scenario);

    const DemoPeers::Addresses addresses = peers.addresses();
    // Printed only when every peer listens and has its answers, so a caller can wait for this line
    // and read the addresses from it, even with base port 0.
    std::printf("corvane-demo-peers ready: backend %s sign-in %s homepage %s git %s\n", qPrintable(addresses.backend),
        qPrintable(addresses.signIn), qPrintable(addresses.homepage), qPrintable(addresses.git));
    // Piped output is buffered, and exec() would hold the line back without this flush.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
