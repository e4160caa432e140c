#pragma once

#include "code_server_instance.h"
#include "code_server_start.h"

#include "workspace/models/workspace_repository.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace corvane::remote {

// The projects' code-servers as the remote-development section starts and
// stops them. CodeServerControllerService is the app's.
class CodeServers {
public:
    virtual ~CodeServers() = default;

    // All instances, running and stopped.
    virtual QList<CodeServerInstance> listInstances() const = 0;
    // Whether code-server is found on this computer. A stop of the start,
    // when one is given, ends the look-up under way: it answers false then.
    virtual QCoro::Task<bool> isCodeServerInstalled(std::shared_ptr<CodeServerStart> start = nullptr) const = 0;
    // A start of the slug's code-server (with the project's id, when known)
    // under way from here, before it reaches startLocal(): a stop of the
    // slug or of all meanwhile marks it stopped.
    virtual std::shared_ptr<CodeServerStart> beginStart(QString projectSlug, std::optional<QString> projectId) = 0;
    // Raise what fails. The start begun for it, when one was.
    virtual QCoro::Task<CodeServerInstance> startLocal(QString projectId, QString projectPath, QString projectSlug,
        QList<workspace::WorkspaceRepository> repositories, QString workspaceRoot,
        std::optional<int> upstreamPort = std::nullopt, std::shared_ptr<CodeServerStart> start = nullptr)
        = 0;
    virtual QCoro::Task<CodeServerInstance> stopLocal(std::optional<QString> projectId, QString projectSlug) = 0;
    // Calls back after every change while the receiver lives.
    virtual QMetaObject::Connection onInstancesChanged(QObject* receiver, std::function<void()> callback) = 0;
};

} // namespace corvane::remote
