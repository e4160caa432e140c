#pragma once

#include "finished_write_watch.h"

#include "workspace/process/child_git_configuration.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::workspace {

class GitCommands;
class WorkspaceGitSetup;

// Keeps the app's credential helper the last word for the Git server while
// the app runs, wherever the user adds a helper of their own:
//
// - every child the app starts gets, in git's environment configuration,
//   an empty helper entry and then the app's helper, both for the Git
//   server's URL only (the user's helpers for other hosts stay as they are);
// - it watches ~/.gitconfig (the link itself in the home folder, every link
//   and every folder on the way to its target, whether a link, a real
//   folder or missing now, and the target the way leads to now,
//   re-resolved at each change; only a regular file is read, and at most
//   16 MiB of it) and, once a
//   burst of writes has finished (a writer closed the file, or renamed one
//   into its place, a link was made, git let its lock go) and left text
//   after the app's scope block, moves the block last again, as the start
//   does, the way git writes the file (GitConfigFile); the file is left as
//   it is while another writer holds git's lock or the file open for
//   writing, or has not finished its last line, and looked at again after
//   that writer's next step; only where what git reads after the block (all
//   of the file without it) may give a credential helper or its settings
//   the last word (a credential key, an include), a last line without a
//   line end that no process holds open and that stays so for the
//   unfinished-line grace counts as finished (a tool that writes no final
//   line end); a file that git's own
//   reading refuses stays as it is until its next change, and a missing one
//   stays missing;
// - at start and at each such change, every repository one or two folders
//   below the workspace root (three on a developer's computer, where
//   projects lie below an organization folder) that lacks the include of
//   the workspace configuration gets it, as a cloned one does; a repository
//   whose origin names another server is left as it is, and so is every
//   repository outside the root (a link below it that leads out).
//
// All of this only while the app manages Git here: the workspace
// configuration exists. Git runs through the asynchronous runners.
class WorkspaceGitGuard final : public QObject {
    Q_OBJECT
public:
    // The Git server's web origin; "" while it is unknown.
    using OriginSource = std::function<QString()>;
    // How many folder levels below the root hold repositories.
    using DepthSource = std::function<int()>;

    // How long a burst of writes of ~/.gitconfig may pause between two
    // writes: the block is moved once after the last one (a script of many
    // "git config" calls then meets the app's lock at most rarely).
    static constexpr std::chrono::milliseconds defaultSettleTime { 1000 };
    // How long a last line without a line end that may give a credential
    // setting the last word must stand unchanged, with no process holding
    // the file open for writing, before it counts as finished: clearly
    // longer than a writer's pause between two opens of the file (a second
    // or two). Any other unfinished line is waited for until it ends.
    static constexpr std::chrono::milliseconds defaultUnfinishedLineGrace { 5000 };

    WorkspaceGitGuard(const GitCommands& git, const WorkspaceGitSetup& setup, OriginSource gitServerOrigin,
        DepthSource repositoryDepth, std::chrono::milliseconds settleTime = defaultSettleTime,
        QObject* parent = nullptr, std::chrono::milliseconds unfinishedLineGrace = defaultUnfinishedLineGrace);
    ~WorkspaceGitGuard() override;
    Q_DISABLE_COPY_MOVE(WorkspaceGitGuard)

    // The entries every child of the app gets (see above); none while the
    // Git server is unknown or the app does not manage Git here.
    QList<ChildGitConfiguration::Entry> childEntries() const;

    // Starts (or, after HOME or the root changed, renews) the watch of
    // ~/.gitconfig, takes its current text as seen (one that ends in an
    // unfinished line is synced, as after a write), and adopts the
    // repositories below the root in the background.
    void start();

    // One check, as a finished write of ~/.gitconfig starts it: the block
    // moved last when needed (a failure, or a file git refuses, is logged
    // once until a write succeeds again), then the repositories adopted.
    QCoro::Task<> check();
    // Gives the include to each repository below the root that lacks it;
    // the number of repositories that got it. Never fails: a repository git
    // cannot change is logged and passed over.
    QCoro::Task<int> adoptRepositories();

Q_SIGNALS:
    // The adoption of the start, or a check that a change of ~/.gitconfig
    // started, has ended.
    void checked();

private:
    void watchPaths();
    void look();
    void runChecks();
    QCoro::Task<> checkLoop(std::shared_ptr<const bool> alive);
    QCoro::Task<> syncScope(std::shared_ptr<const bool> alive);
    QCoro::Task<int> adopt(std::shared_ptr<const bool> alive);
    QCoro::Task<bool> adoptRepository(
        std::shared_ptr<const bool> alive, QString git, QString repository, QString origin, QString include);
    QStringList repositoriesBelowRoot() const;
    bool managesGit() const;
    std::optional<QByteArray> readGlobalConfig() const;

    const GitCommands& m_git;
    const WorkspaceGitSetup& m_setup;
    OriginSource m_gitServerOrigin;
    DepthSource m_repositoryDepth;
    ChildGitConfiguration m_childConfiguration;
    FinishedWriteWatch m_writes;
    // Restarted by each write of a burst; the sync follows its end.
    QTimer m_settle;
    // Started when a sync left the file for an unfinished last line that
    // may give a credential setting the last word (its text then in
    // m_unfinishedText); at its end, when the text is the same, the next
    // sync takes that line as finished (m_finishedLineText).
    QTimer m_unfinishedLine;
    std::optional<QByteArray> m_unfinishedText;
    std::optional<QByteArray> m_finishedLineText;
    // The text of ~/.gitconfig as last read or written; none: unreadable.
    std::optional<QByteArray> m_seen;
    // The last sync left the file to another writer: its next change is
    // synced even when the text is the same then.
    bool m_unsettled = false;
    bool m_started = false;
    bool m_checking = false;
    bool m_syncPending = false;
    bool m_adoptPending = false;
    bool m_failureLogged = false;
    // Cleared when the guard goes: a check under way stops at its next step.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace corvane::workspace
