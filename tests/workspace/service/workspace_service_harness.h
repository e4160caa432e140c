#pragma once

#include "fake_tool_fixture.h"
#include "fakes/http/fake_http_peer.h"

#include "core/workspace_context_service.h"
#include "platform/plugins/memory_preference_store.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/workspace_backend.h"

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

    QString baseUrl;
    QHash<QString, QJsonObject> cloneLists; // a project without one gets an empty list
    QSet<QString> failingProjects;
    QStringList fetchedProjects;
    int inFlight = 0;
    int maxInFlight = 0;
};

// A workspace service on a fixture tree: memory preferences, fake tools for
// the children, a fake backend peer and an optional workspace context.
class WorkspaceServiceHarness final {
public:
    explicit WorkspaceServiceHarness(bool workspaceMode = false);

    FakeToolFixture fixture;
    platform::MemoryPreferenceStore preferences;
    FakeHttpPeer server;
    core::WorkspaceContextService context;
    FakeWorkspaceBackend* backend = nullptr; // owned by the service
    std::unique_ptr<workspace::DeveloperWorkspaceService> service;
};

} // namespace corvane::testing
