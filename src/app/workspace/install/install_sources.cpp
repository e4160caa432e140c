/*
 * Holds the default download addresses and archive digests as plain constants. Each digest belongs
 * to one archive name fixed in DeveloperMobileSetupScripts, so a new archive needs its new digest
 * at the same time, or the bootstrap script rejects the download.
 */
#include "install_sources.h"

namespace corvane::workspace {

QString InstallSources::defaultAsdfPluginHost()
{
    return QStringLiteral("https://github.com/");
}

QString InstallSources::defaultCodeServerInstallerUrl()
{
    return QStringLiteral("https://code-server.dev/install.sh");
}

QString InstallSources::defaultAndroidRepositoryUrl()
{
    return QStringLiteral("https://dl.google.com/android/repository/");
}

QString InstallSources::defaultAndroidCommandLineToolsSha256()
{
    return QStringLiteral("7bc5c72ba0275c80a8f19684fb92793b83a6b5c94d4d179fc5988930282d7e64");
}

QString InstallSources::defaultAndroidLinuxCommandLineToolsSha256()
{
    return QStringLiteral("2d2d50857e4eb553af5a6dc3ad507a17adf43d115264b1afc116f95c92e5e258");
}

} // namespace corvane::workspace
