#pragma once

#include "corvane_extension_service.h"
#include "editor_extension_installation.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::workspace {

class CodeServerExtensionHost;

// Remote development's code-server as it is at each use; none: there is no
// code-server (yet).
using CodeServerHostLookup = std::function<CodeServerExtensionHost*()>;

// The extension service as the app builds it: the package address of the
// build setting CORVANE_VSCODE_VSIX_URL, and code-server's shared extensions
// folder, its instances and its container from the host the lookup gives
// (none without one). Callers that act on one editor pass just that
// editor's id.
CorvaneExtensionService::Setup corvaneExtensionSetup(ProcessContext context, CodeServerHostLookup codeServerHost,
    QStringList editors = CorvaneExtensionService::defaultEditors());

// The install and removal sessions' view of the extension service: builds the
// app's extension service for the editors they name.
EditorExtensionInstallationFactory corvaneExtensionInstallations(
    ProcessContext context, CodeServerHostLookup codeServerHost);

// The clone's extension step: installs into the editors found and reports
// every progress text; the result lines are not examined. It holds the
// service until it ends: a cancelled clone does not wait for it.
QCoro::Task<> installExtensionWhileCloning(
    std::shared_ptr<CorvaneExtensionService> service, CorvaneExtensionService::Progress onProgress);

} // namespace corvane::workspace
