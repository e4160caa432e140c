#pragma once

#include "corvane_extension_service.h"
#include "editor_extension_installation.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane::workspace {

// The extension service as the app builds it: the package address of the
// build setting CORVANE_VSCODE_VSIX_URL, and code-server's shared extensions
// folder, its instances and its container from the CodeServerExtensionHost
// of the service registry (none while it is not registered). Callers that act on one editor
// pass just that editor's id.
CorvaneExtensionService::Setup corvaneExtensionSetup(
    ProcessContext context, QStringList editors = CorvaneExtensionService::defaultEditors());

// The install and removal sessions' view of the extension service: builds the
// app's extension service for the editors they name.
EditorExtensionInstallationFactory corvaneExtensionInstallations(ProcessContext context);

// The clone's extension step: installs into the editors found and reports
// every progress text; the result lines are not examined. It holds the
// service until it ends: a cancelled clone does not wait for it.
QCoro::Task<> installExtensionWhileCloning(
    std::shared_ptr<CorvaneExtensionService> service, CorvaneExtensionService::Progress onProgress);

// The shared code-server extensions folder of the registered host, or none.
QCoro::Task<std::optional<QString>> resolveCodeServerExtensionsDirectory();

} // namespace corvane::workspace
