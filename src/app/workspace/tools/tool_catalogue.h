#pragma once

#include "tool_check_entry.h"

#include "workspace/models/git_identity.h"

#include <QList>

#include <optional>

namespace corvane::workspace {

class AndroidSdkInspector;
class AsdfCommands;
class AsdfToolInspector;
class CorvaneExtensionInspector;
class CvCliInspector;
class DockerInspector;
class ExecutableLookup;
class GenericToolInspector;
class GitToolInspector;
class XcodeInspector;

// The fixed catalogue of developer tools, in the order of every tool list:
// Git, Homebrew, asdf, the cv CLI, the seven asdf plug-ins, Docker (Docker
// Desktop on macOS), then the browser, AI tools and editors, then the mobile
// tools.
class ToolCatalogue final {
public:
    struct Inspectors {
        const ExecutableLookup& lookup;
        const AsdfCommands& asdf;
        const GenericToolInspector& generic;
        const GitToolInspector& git;
        const AsdfToolInspector& asdfTools;
        const CvCliInspector& cv;
        const DockerInspector& docker;
        const XcodeInspector& xcode;
        const AndroidSdkInspector& android;
        CorvaneExtensionInspector& extension;
    };

    // The inspectors must outlive the catalogue and its entries.
    explicit ToolCatalogue(Inspectors inspectors);

    // A new list of the 27 entries; the Git row checks against the expected
    // identity. The plug-in rows of one list share one asdf probe, started
    // by the first of them that runs.
    QList<ToolCheckEntry> entries(const std::optional<GitIdentity>& expectedGitIdentity) const;

private:
    QList<ToolCheckEntry> sharedEntries() const;
    ToolCheckEntry generic(ToolDescription description) const;
    ToolCheckEntry desktopApp(ToolDescription description) const;

    Inspectors m_inspectors;
};

} // namespace corvane::workspace
