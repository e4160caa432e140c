#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvane::workspace {

// What the install and removal sessions ask of the editor extension service
// (CorvaneExtensionService): install the Corvane extension into, or remove it
// from, the editors of the service's list whose command-line tool is found.
// Each gives one result line per such editor ("code: Corvane-Extension
// installiert.", "cursor: Extension-Installation fehlgeschlagen (...)", ...);
// an editor's failure is a result line, never an error.
class EditorExtensionInstallation {
public:
    using ProgressCallback = std::function<void(const QString& text)>;

    virtual ~EditorExtensionInstallation() = default;
    // forceReinstall installs again where the installed version is current.
    virtual QCoro::Task<QStringList> installInAvailableEditors(bool forceReinstall, ProgressCallback onProgress) = 0;
    virtual QCoro::Task<QStringList> uninstallFromAvailableEditors(ProgressCallback onProgress) = 0;
};

// Builds an extension service for the given editor ids (code, cursor,
// antigravity, code-server), with the build's fallback package address and
// the resolver of code-server's shared extensions folder.
using EditorExtensionInstallationFactory
    = std::function<std::shared_ptr<EditorExtensionInstallation>(const QStringList& editors)>;

} // namespace corvane::workspace
