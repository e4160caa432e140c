#pragma once

#include "fake_tool_fixture.h"
#include "fakes/http/fake_http_peer.h"

#include "core/secure_store/memory_credential_store.h"
#include "core/workspace_context_service.h"
#include "platform/plugins/memory_preference_store.h"
#include "workspace/backend/workspace_backend.h"
#include "workspace/service/developer_workspace_service.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace corvane::testing {

// The session side of the workspace service: the API base URL of a fake
// backend peer and canned clone lists per project id.
class FakeWorkspaceBackend final : public workspace::WorkspaceBackend {
public:
    QString apiBaseUrl() const override { return baseUrl; }
    QCoro::Task<workspace::ProjectCloneRepositoriesPayload> fetchProjectCloneRepositories(QString projectId) override;
    std::optional<QString> accessToken() const override { return sessionToken; }
    QCoro::Task<QList<session::UserProject>> refreshProjectsForSelectedOrganization() override;
    QCoro::Task<session::BackendAnswer> postForAnswer(QString path, core::OrderedJsonObject body) override;

    QString baseUrl;
    std::optional<QString> sessionToken = QStringLiteral("session-token");
    QList<session::UserProject> userProjects; // the session's list after a refresh
    int projectRefreshes = 0;
    // POST answers by path (404 without one) and the bodies sent, in order.
    QHash<QString, session::BackendAnswer> postAnswers;
    QList<QPair<QString, QByteArray>> posts;
    QHash<QString, QJsonObject> cloneLists; // a project without one gets an empty list
    QSet<QString> failingProjects; // fail with a plain error
    QHash<QString, QString> refusingProjects; // fail with a backend error of this message
    QStringList fetchedProjects;
    int inFlight = 0;
    int maxInFlight = 0;
};

// A workspace service on a fixture tree: memory preferences, fake tools for
// the children, a fake backend peer and an optional workspace context. Its
// platform is macOS unless a test names another.
class WorkspaceServiceHarness final {
public:
    explicit WorkspaceServiceHarness(bool workspaceMode = false,
        workspace::ProcessContext::Platform platform = workspace::ProcessContext::Platform::macOs);

    FakeToolFixture fixture;
    platform::MemoryPreferenceStore preferences;
    std::shared_ptr<core::MemoryCredentialStore> credentials = std::make_shared<core::MemoryCredentialStore>();
    FakeHttpPeer server;
    core::WorkspaceContextService context;
    FakeWorkspaceBackend* backend = nullptr; // owned by the service
    std::unique_ptr<workspace::DeveloperWorkspaceService> service;
};

} // namespace corvane::testing
