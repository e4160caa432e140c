/*
 * Decides which rows a platform cannot set up, builds them and later recognises them. The two
 * builders mark the kind of row by its version label, and isNeutral compares that label, so a
 * status that gets another label is treated as an ordinary row. downloadPage builds on isNeutral
 * and reads back the metadata that onlyOnMacOs wrote.
 */
#include "platform_support.h"

#include "install_prerequisites.h"

#include <utility>

namespace corvane::workspace {

bool PlatformSupport::isUnavailable(const QString& toolId, core::Platform platform)
{
    return platform != core::Platform::macOs
        && (toolId == QLatin1String("xcode") || toolId == QLatin1String("xcode-clt"));
}

bool PlatformSupport::installsOnlyOnMacOs(const ToolDescription& tool, core::Platform platform)
{
    return platform != core::Platform::macOs && !tool.downloadPage.isEmpty();
}

DeveloperToolStatus PlatformSupport::unavailable(ToolDescription tool)
{
    // The row must not count as required here; the by-value copy keeps the caller's description
    // unchanged.
    tool.required = false;
    return InstallPrerequisites::withInstallGate(DeveloperToolStatus(tool.fields()), unavailableInfo, unavailableLabel);
}

DeveloperToolStatus PlatformSupport::onlyOnMacOs(const ToolDescription& tool)
{
    DeveloperToolStatus::Fields fields = tool.fields();
    fields.versionLabel = installsOnlyOnMacOsLabel;
    fields.infoText = QStringLiteral("Die Corvane App installiert %1 nur unter macOS. Hier öffnet die Aktion die "
                                     "Download-Seite.")
                          .arg(tool.name);
    fields.metadata.insert(downloadPageKey, tool.downloadPage);
    return DeveloperToolStatus(std::move(fields));
}

bool PlatformSupport::isNeutral(const DeveloperToolStatus& tool)
{
    return !tool.installed()
        && (tool.versionLabel() == unavailableLabel || tool.versionLabel() == installsOnlyOnMacOsLabel);
}

std::optional<QUrl> PlatformSupport::downloadPage(const DeveloperToolStatus& tool)
{
    if (!isNeutral(tool))
        return std::nullopt;
    // unavailable() itself writes no page under this key, so its rows, though neutral, end with
    // none here.
    const QUrl page(tool.metadata().value(downloadPageKey), QUrl::StrictMode);
    if (!page.isValid() || page.scheme() != QLatin1String("https"))
        return std::nullopt;
    return page;
}

} // namespace corvane::workspace
