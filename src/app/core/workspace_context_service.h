#pragma once

#include "workspace_context.h"
#include "workspace_context_source.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

namespace corvane::core {

// Decides once per process between local and workspace mode and carries what
// the workspace provisioning left in the app's configuration folder.
class WorkspaceContextService final : public QObject, public WorkspaceContextSource {
    Q_OBJECT
public:
    using QObject::QObject;

    void parseLaunchArguments(const QStringList& arguments);
    bool launchFlag() const { return m_launchFlag; }

    // Computed at the first call; every later call returns the same context.
    const WorkspaceContext& load() override;

    // The API base URL for this run, computed at the first call from the
    // compiled URL given then; later calls return that first result.
    QString apiBackendUrl(const QString& compiledUrl) override;

    // The path of a file in the configuration folder: $HOME followed by
    // "/Library/Application Support/corvane/".
    static QString corvaneConfigPath(const QString& fileName);

private:
    std::optional<QJsonObject> readContextFile() const;

    bool m_launchFlag = false;
    std::optional<WorkspaceContext> m_context;
    std::optional<QString> m_apiBackendUrl;
};

} // namespace corvane::core
