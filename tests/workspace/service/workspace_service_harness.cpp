/*
 * Provides a scripted backend and wires a real DeveloperWorkspaceService to it. Answers come from
 * public containers that a test fills, and calls leave counts or lists that it reads back. The
 * harness owns what the setup borrows by pointer, and the service in turn owns the backend, so
 * `backend` may be used only while `service` lives.
 */
#include "workspace_service_harness.h"

#include "core/app_exception.h"
#include "core/signal_wait.h"
#include "session/backend_request_exception.h"

namespace corvane::testing {

QCoro::Task<workspace::ProjectCloneRepositoriesPayload> FakeWorkspaceBackend::fetchProjectCloneRepositories(
    QString projectId)
{
    fetchedProjects.append(projectId);
    // The peak is taken before the suspension, so overlapping calls show up: three fetches started
    // within the 30 ms give 3, strictly sequential ones give 1.
    maxInFlight = std::max(maxInFlight, ++inFlight);
    co_await core::sleepFor(std::chrono::milliseconds(30));
    // Lowered before either throw; otherwise a failed fetch would inflate later peaks.
    --inFlight;
    if (failingProjects.contains(projectId))
        throw core::AppException(QStringLiteral("Backend nicht erreichbar."));
    if (refusingProjects.contains(projectId))
        throw session::BackendRequestException(refusingProjects.value(projectId), 403);
    co_return workspace::ProjectCloneRepositoriesPayload::fromJson(cloneLists.value(projectId));
}

QCoro::Task<QList<session::UserProject>> FakeWorkspaceBackend::refreshProjectsForSelectedOrganization()
{
    ++projectRefreshes;
    co_return QList<session::UserProject>(userProjects); // a copy: co_return would move the member
}

QCoro::Task<session::BackendAnswer> FakeWorkspaceBackend::postForAnswer(QString path, core::OrderedJsonObject body)
{
    posts.append({ path, body.toJson() });
    co_return postAnswers.value(path, session::BackendAnswer { 404, QByteArrayLiteral("{\"message\":\"Not found\"}") });
}

WorkspaceServiceHarness::WorkspaceServiceHarness(bool workspaceMode, workspace::ProcessContext::Platform platform)
{
    if (workspaceMode)
        context.parseLaunchArguments({ QStringLiteral("--workspace-mode") });
    fixture.writeSwift();
    auto fakeBackend = std::make_unique<FakeWorkspaceBackend>();
    fakeBackend->baseUrl = server.baseUrl().toString();
    // Taken before the move below, which transfers ownership but leaves the object at its address.
    backend = fakeBackend.get();

    workspace::DeveloperWorkspaceService::Setup setup;
    setup.preferences = &preferences;
    setup.processContext
        = workspace::ProcessContext(core::SystemPaths::under(fixture.root()), [environment = fixture.environment()] {
              return environment;
          }).withPlatform(platform);
    setup.backend = std::move(fakeBackend);
    setup.workspaceContext = &context;
    setup.credentials = credentials;
    service = std::make_unique<workspace::DeveloperWorkspaceService>(std::move(setup));
}

} // namespace corvane::testing
