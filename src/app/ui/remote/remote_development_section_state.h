#pragma once

#include "remote_development_section_callbacks.h"
#include "remote_development_services.h"

#include "core/workspace_context.h"
#include "remote/codeserver/code_server_instance.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

namespace corvane::ui {

// The state of the remote-development section, kept while the main window
// lives (the view is built anew with each pane build): whether a switching
// operation runs and in which direction, the snapshot of the last build,
// whether the active card was shown at that build, the runtime context once
// loaded, and the projects whose code-server is being started or stopped.
// Whether remote development is on is read from the agent each time.
//
// sectionChanged() asks for a build of the whole section (its own state
// changed); contentChanged() for a build of its content only (a service
// notified, the context arrived, a project's operation began or ended), which
// never switches between the active card and the switched-off panel.
class RemoteDevelopmentSectionState final : public QObject {
    Q_OBJECT
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;
    using Access = remote::RemoteDevelopmentNetworkAccess;
    using TunnelState = remote::RemoteDevelopmentTunnelConnectionState;

    // What a content build reads from the services.
    struct Content {
        QList<remote::CodeServerInstance> instances;
        bool anyInstanceRunning = false;
        bool networkAccessEditable = false;
        bool isWorkspaceMode = false;
        Access networkAccess = Access::cloud;
        bool canOpenOverview = false;
        // Only for the cloud.
        std::optional<TunnelState> tunnelState;
        // Only while the active card shows.
        QString serverLabel;
    };

    RemoteDevelopmentSectionState(std::shared_ptr<RemoteDevelopmentServices> services,
        RemoteDevelopmentSectionCallbacks callbacks, QObject* parent = nullptr);
    ~RemoteDevelopmentSectionState() override;
    Q_DISABLE_COPY_MOVE(RemoteDevelopmentSectionState)

    // The section-level part of a build: keeps the snapshot and, when it has
    // projects, decides between card and panel from the agent and hands the
    // snapshot to the agent while its server runs.
    void buildSection(const Snapshot& snapshot);
    Content readContent() const;

    const Snapshot& snapshot() const { return m_snapshot; }
    bool isBusy() const { return m_busy; }
    bool pendingEnabled() const { return m_pendingEnabled; }
    bool isActive() const { return m_active; }
    bool isWorkspaceMode() const { return m_context && m_context->isWorkspace(); }
    bool isProjectBusy(const QString& slug) const { return m_projectOperations.contains(slug); }
    RemoteDevelopmentServices& services() const { return *m_services; }
    const std::shared_ptr<RemoteDevelopmentServices>& sharedServices() const { return m_services; }
    const RemoteDevelopmentSectionCallbacks& callbacks() const { return m_callbacks; }

    // The view that answers the state's notifications; earlier views of the
    // section, still on their way out, stay quiet.
    void attachView(QObject* view) { m_view = view; }
    bool isAttachedView(const QObject* view) const { return m_view == view; }

    // The operations of the section's views.
    QCoro::Task<> setRemoteDevelopmentEnabled(bool enabled);
    QCoro::Task<> setNetworkAccess(Access access);
    QCoro::Task<> startProjectCodeServer(workspace::WorkspaceProject project);
    QCoro::Task<> stopProjectCodeServer(workspace::WorkspaceProject project);
    void openProject(
        const workspace::WorkspaceProject& project, const std::optional<remote::CodeServerInstance>& instance);
    // The overview page in the language, label naming it.
    QCoro::Task<> openOverview(QString languageCode, QString label);
    void createProject();
    void cloneProject(workspace::WorkspaceProject project);

    // For the switching operation.
    void beginOperation(bool enabled);
    void finishOperation();
    void requestSectionBuild();

Q_SIGNALS:
    void sectionChanged();
    void contentChanged();

private:
    QCoro::Task<> loadContext();
    void beginProjectOperation(const QString& slug);
    void endProjectOperation(const QString& slug);
    QString readServerLabel() const;

    std::shared_ptr<RemoteDevelopmentServices> m_services;
    RemoteDevelopmentSectionCallbacks m_callbacks;
    Snapshot m_snapshot;
    std::optional<core::WorkspaceContext> m_context;
    bool m_busy = false;
    bool m_pendingEnabled = false;
    bool m_active = false;
    QSet<QString> m_projectOperations;
    QPointer<QObject> m_view;
};

} // namespace corvane::ui
