/*
 * Sets up the state the fuzz targets share: a Qt application object, a configuration whose
 * asynchronous setters are waited for, and a list of running code-server instances for the route
 * lookup.
 */
#include "fuzz_world.h"

#include <QCoroTask>

namespace corvane::fuzz {

FuzzWorld::FuzzWorld(const char* programName)
{
    // Static, because QCoreApplication keeps a reference to argc and needs argv for as long as it
    // lives.
    static int argc = 1;
    static char* argv[] = { const_cast<char*>(programName), nullptr };
    application = std::make_unique<QCoreApplication>(argc, argv);
    config = std::make_unique<remote::RemoteDevelopmentConfigService>(preferences);
    QCoro::waitFor(config->setCloudPublicHostname(QStringLiteral("ws-1.gateway.example.test")));
    QCoro::waitFor(config->setCloudOverviewUrl(QStringLiteral("https://ws-1.gateway.example.test/")));
    for (const char* slug : { "shop", "docs", "a b" }) {
        remote::CodeServerInstance instance;
        instance.projectId = QStringLiteral("id-") + QLatin1String(slug);
        instance.projectSlug = QLatin1String(slug);
        instance.upstreamPort = 9001;
        instance.status = remote::CodeServerInstance::running;
        instance.workspacePath = QStringLiteral("/home/dev/workspace/") + QLatin1String(slug);
        instances.append(instance);
    }
}

} // namespace corvane::fuzz
