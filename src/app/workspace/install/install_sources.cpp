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

} // namespace corvane::workspace
