#pragma once

#include "fake_tool_kit.h"
#include "fakes/http/fake_http_peer.h"
#include "workspace/service/workspace_service_harness.h"

#include "core/secure_store/secure_credential_store.h"
#include "workspace/backend/gitlab_public_config_loader.h"
#include "workspace/git/git_access_token.h"
#include "workspace/git/git_commands.h"
#include "workspace/git/workspace_git_guard.h"
#include "workspace/git/workspace_git_setup.h"
#include "workspace/process/executable_lookup.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::testing {

// The Git side of the workspace on a fixture tree: the real git behind a
// wrapper that records the arguments of every call, a private HOME (with
// its ~/.gitconfig), no system configuration, a fake backend that serves the
// Git server's settings, and the workspace Git classes wired together. The
// credential store is in memory unless a test hands in another one (the
// keyring tests give the real one; git's children then reach it through
// the helper program).
class GitTestWorld final {
public:
    static inline const QString webOrigin = QStringLiteral("https://git.example.test");

    explicit GitTestWorld(std::shared_ptr<core::SecureCredentialStore> store = {});
    ~GitTestWorld();
    Q_DISABLE_COPY_MOVE(GitTestWorld)

    // The built helper program.
    static QString helperProgram();
    // The stand-in for many helper runs on the file store
    // (credential_store_writer.cpp).
    static QString credentialWriterProgram();

    // The Git server settings the backend serves (before the first load).
    void serveGitServer(const QString& origin, const QString& apiBaseUrl);
    // The children see no Git (the lookup finds none).
    void removeGit();

    struct GitResult {
        int exitCode = -1;
        QByteArray standardOutput;
        QByteArray standardError;
        QString output() const { return QString::fromUtf8(standardOutput).trimmed(); }
    };
    // Runs the real git as the children do (or in the environment given),
    // from the test.
    GitResult runGit(const QStringList& arguments, const QString& workingDirectory = {}, const QByteArray& input = {},
        const std::optional<QProcessEnvironment>& environment = std::nullopt) const;
    // The git the children find.
    QString gitProgram() const;
    // The set-up's sync of the scope block, run to its end; raises its error.
    void syncScope() const;
    // A new repository (with one commit on main) at the path.
    void makeRepository(const QString& path) const;
    // A repository's include.path values, in order.
    QStringList includesOf(const QString& repository) const;
    // The workspace configuration as Git's include.path names it.
    QString includeValue() const;
    // ~/.gitconfig (or the target of its link) ends with the scope block.
    bool scopeBlockIsLast() const;
    // The guard of a running app on this world: the Git server of the
    // loaded settings; depth: the folder levels below the root that hold
    // repositories; settle: how long a burst of writes may pause (short
    // here, so that each write of a slow writer is checked on its own);
    // unfinishedLineGrace: how long an unfinished line that may give a
    // credential setting the last word is waited for.
    std::unique_ptr<workspace::WorkspaceGitGuard> makeGuard(int depth = 2,
        std::chrono::milliseconds settle = std::chrono::milliseconds(50),
        std::chrono::milliseconds unfinishedLineGrace = workspace::WorkspaceGitGuard::defaultUnfinishedLineGrace);

    // Every argument of every git call the wrapper saw, in order.
    QStringList recordedGitArguments() const;
    QByteArray readFile(const QString& path) const;
    // Every file below the kit's home and below its root whose contents hold
    // the text (a secret that must not be at rest there).
    QStringList filesHolding(const QByteArray& text) const;

    FakeToolKit kit;
    FakeHttpPeer server;
    FakeWorkspaceBackend backend;
    std::shared_ptr<core::SecureCredentialStore> store;
    QString workspaceRoot;
    workspace::GitlabPublicConfigLoader gitlabConfig;
    workspace::ExecutableLookup lookup;
    workspace::GitCommands git;
    workspace::WorkspaceGitSetup setup;
    workspace::GitAccessToken token;
};

} // namespace corvane::testing
