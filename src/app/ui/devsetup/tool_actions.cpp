/*
 * Carries out what the user asks of a development tool: install, remove, configure or show its
 * settings. Installs and removals become jobs in the window's install queue; when one ends,
 * handleInstallTaskFinished starts a refresh through the ToolRefreshQueue and shows a
 * notification. Several dialogs come from optional slots, and an empty slot skips its step. The
 * coroutines can outlive this object, so those that use members after a co_await hold a QPointer
 * to it and test that first.
 */
#include "tool_actions.h"

#include "tool_refresh_queue.h"
#include "tool_uninstall_confirm_dialog.h"
#include "tool_versions_dialog.h"

#include "core/async.h"
#include "core/qb_logger.h"
#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "session/auth_session_service.h"
#include "ui/kit/localized.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window_roles/main_window_context.h"
#include "ui/main_window_roles/main_window_notices.h"
#include "ui/main_window_roles/main_window_web_pages.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "ui/widgets/corvane_bottom_notification.h"
#include "workspace/install/install_step_runner.h"
#include "workspace/queue/tool_install_queue_service.h"
#include "workspace/service/tool_jobs.h"
#include "workspace/tools/platform_support.h"

namespace corvane::ui {

namespace {

using workspace::DeveloperToolCategory;
using workspace::DeveloperWorkspaceSnapshot;
using workspace::ToolInstallQueueService;
using workspace::ToolInstallTask;
using workspace::ToolInstallTaskStatus;

const QString gitId = QStringLiteral("git");
const QString brewId = QStringLiteral("brew");
const QString extensionToolId = QStringLiteral("corvane-extension");

// The extension is reinstalled when an update is published; the snapshot at
// the job's start decides, the status at the click when it lists none.
ToolInstallTask::Runner extensionInstall(workspace::ToolJobs* jobs, std::weak_ptr<WorkspaceSnapshotNotifier> notifier,
    workspace::DeveloperToolStatus clicked)
{
    // For example, a tool clicked with an update available starts with true; if the snapshot at
    // the start lists it without one, the value becomes false. The weak pointer keeps a waiting
    // job from holding the notifier alive; when the notifier or its snapshot is gone, the clicked
    // status stands.
    return [jobs, notifier = std::move(notifier), clicked] {
        bool forceReinstall = clicked.hasUpdateAvailable();
        if (const std::shared_ptr<WorkspaceSnapshotNotifier> current = notifier.lock();
            current && current->snapshot()) {
            if (const std::optional<workspace::DeveloperToolStatus> now
                = current->snapshot()->toolByExecutable(extensionToolId))
                forceReinstall = now->hasUpdateAvailable();
        }
        return jobs->installCorvaneExtension(forceReinstall);
    };
}

} // namespace

ToolActions::ToolActions(MainWindowContext& window, MainWindowWebPages& webPages, QWidget* view,
    workspace::ToolJobs& jobs, ToolDialogSlots dialogs, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_webPages(webPages)
    , m_view(view)
    , m_jobs(jobs)
    , m_dialogs(std::move(dialogs))
    , m_refreshes(nullptr)
{
    MainWindowContext* operations = &m_window;
    ToolRefreshQueue::Behaviours refreshes;
    refreshes.current = [operations] { return operations->workspace().snapshot(); };
    // This behaviour needs the actions themselves, while the other two reach only the window. The
    // queue is a child of this object, so it does not outlive the captured pointer.
    refreshes.refresh = [this](DeveloperWorkspaceSnapshot snapshot, QString executable, bool succeeded) {
        return refreshedAfterJob(std::move(snapshot), std::move(executable), succeeded);
    };
    refreshes.apply = [operations](const DeveloperWorkspaceSnapshot& start, const DeveloperWorkspaceSnapshot& end) {
        operations->workspace().applyToolChanges(start.tools(), end.tools());
    };
    // Created last because the filled behaviours are moved into it.
    m_refreshes = new ToolRefreshQueue(std::move(refreshes), this);

    // Every install or removal job that ends, for as long as the actions live.
    connect(&m_window.installQueue(), &ToolInstallQueueService::finishedTasks, this,
        &ToolActions::handleInstallTaskFinished);
}

ToolActions::~ToolActions() = default;

std::optional<QDateTime> ToolActions::toolStatusSavedAt()
{
    return m_jobs.toolStatusCacheSavedAt();
}

ToolActions::ConfigureTarget ToolActions::configureTargetOf(const Tool& tool)
{
    // Git that is not installed falls through to the tests below, whereas the GitLab token is
    // offered whether or not it is installed.
    if (tool.executable() == gitId && tool.installed())
        return ConfigureTarget::git;
    if (tool.executable() == QLatin1String("gitlab-token"))
        return ConfigureTarget::gitlabToken;
    const bool managed = tool.executable() == QLatin1String("asdf")
        || tool.category() == DeveloperToolCategory::asdfPlugin
        || tool.category() == DeveloperToolCategory::versionManager;
    // A versions view with nothing to ask (asdf itself names no plug-in) is
    // not offered: its button would do nothing.
    if (tool.installed() && managed && hasManagedVersions(tool))
        return ConfigureTarget::versions;
    return ConfigureTarget::none;
}

bool ToolActions::hasManagedVersions(const Tool& tool)
{
    // A missing manager entry means asdf. Without a pluginName, asdf gives false, because there is
    // no plug-in to ask about; any other manager gives true even then.
    const QString manager = tool.metadata().value(QStringLiteral("manager"), QStringLiteral("asdf"));
    const QString plugin = tool.metadata().value(QStringLiteral("pluginName"));
    return !(manager == QLatin1String("asdf") && plugin.isEmpty());
}

QCoro::Task<> ToolActions::installTool(Tool tool)
{
    // The dialogs and terminal calls below suspend, and the actions may be destroyed meanwhile, so
    // self is tested before members are used again.
    QPointer<ToolActions> self(this);
    if (!tool.installEnabled()) {
        // A prerequisite is missing: say which, install nothing.
        if (const l10n::AppLocalizations* texts = findLocalizations(m_view)) {
            // The tool's own info text is used when it holds more than blanks; otherwise a general
            // text names the tool.
            const bool hasInfo = !tool.infoText().value_or(QString()).trimmed().isEmpty();
            showMainWindowNotice(hasInfo ? l10n::LocalClientMessages::localizedToolInfoText(*texts, tool)
                                         : texts->local_prerequisites_missing(tool.name()));
        }
        co_return;
    }
    // An installed Git that needs attention is configured directly and gets no job. As this
    // follows the installEnabled test, such a Git with install disabled gets the notice above
    // instead.
    if (tool.executable() == gitId && tool.installed() && tool.needsAttention()) {
        co_await configureGit();
        co_return;
    }
    // A desktop app that the app installs on macOS only: its download page,
    // nothing runs.
    if (const std::optional<QUrl> page = workspace::PlatformSupport::downloadPage(tool)) {
        if (const l10n::AppLocalizations* texts = findLocalizations(m_view)) {
            const QString body = texts->local_tool_download_page_open_body(tool.name());
            const QString label = texts->local_tool_download_page_label(tool.name());
            const QString title = texts->local_tool_download_page_open_title();
            const QUrl url = *page;
            co_await m_webPages.openBrowserPage(body, label, title, url);
        }
        co_return;
    }
    if (tool.executable() == brewId) {
        // No answer is treated like cancelled. The manual choice opens a terminal and reports only
        // whether that worked; no job is enqueued, so no finish notification or refresh follows
        // from here. Any other consent goes on to the queue like a normal tool.
        const std::optional<BrewInstallConsent> consent = co_await confirmMacOsHomebrewInstall();
        if (!self || !consent || *consent == BrewInstallConsent::cancelled)
            co_return;
        if (*consent == BrewInstallConsent::manual) {
            const bool opened = co_await m_jobs.openManualHomebrewInstallTerminal();
            if (!self)
                co_return;
            if (const l10n::AppLocalizations* texts = findLocalizations(m_view))
                showMainWindowNotice(
                    opened ? texts->local_brew_install_manual_started() : texts->local_brew_install_manual_failed());
            co_return;
        }
    }
    // Tested before anything is enqueued: without texts there is neither a label for the job nor a
    // message, so no job is made.
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    if (!self || !texts)
        co_return;

    QString label;
    ToolInstallTask::Runner work;
    if (tool.executable() == extensionToolId) {
        label = tool.hasUpdateAvailable() ? texts->local_tool_update_corvane_extension()
                                          : texts->local_tool_install_corvane_extension();
        work = extensionInstall(&m_jobs, m_window.workspace().weak_from_this(), tool);
    } else {
        label = tool.name();
        // Captures the jobs and a copy of the tool but not this, so the work does not depend on
        // the actions still existing when the job's turn comes.
        work = [jobs = &m_jobs, tool] { return jobs->installTool(tool); };
    }
    // A tool that already has a job waiting or running gets that job back.
    const TaskPtr task = m_window.installQueue().enqueue(label, std::move(work), tool);
    notifyEnqueued(l10n::LocalClientMessages::toolIsStartAction(*texts, tool)
            ? texts->local_install_queue_enqueued_start(label)
            : texts->local_install_queue_enqueued(label),
        task);
}

// Asks nothing itself: a caller that wants a confirmation gets it first, as uninstallFromSettings
// does.
QCoro::Task<> ToolActions::uninstallTool(Tool tool)
{
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    if (!texts)
        co_return;
    const QString label = tool.executable() == extensionToolId ? texts->local_tool_uninstall_corvane_extension()
                                                               : texts->local_tool_uninstall_queue_label(tool.name());
    // The work needs only the executable; the whole tool is recorded with the task, where the
    // finish handler reads it.
    ToolInstallTask::Runner work = [jobs = &m_jobs, id = tool.executable()] { return jobs->uninstallTool(id); };
    const TaskPtr task
        = m_window.installQueue().enqueue(label, std::move(work), tool, ToolInstallTask::Operation::uninstall);
    notifyEnqueued(texts->local_install_queue_enqueued(label), task);
}

void ToolActions::notifyEnqueued(const QString& message, const TaskPtr& task)
{
    // The notification may still be shown when the actions are gone, so its callback tests self.
    // The callback is no coroutine, hence the detached start of the details dialog.
    QPointer<ToolActions> self(this);
    showCorvaneBottomNotification(message, [self, task] {
        if (self)
            core::spawnDetached(self->openInstallTaskDetails(task));
    });
}

QCoro::Task<bool> ToolActions::confirmToolUninstall(Tool tool)
{
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    if (!texts)
        co_return false;
    auto* dialog = new ToolUninstallConfirmDialog(*texts, tool.name());
    const std::optional<bool> answer = co_await showDialog<bool>(dialog, RouteStack::of(m_view));
    // A dialog closed without an answer counts as no, just like missing texts above.
    co_return answer.value_or(false);
}

// Collects everything the settings dialog shows or can do into one request. Values and callbacks
// that do not apply to the tool stay unset: a tool with a blank path, for example, gets neither
// installPath nor onOpenInstallPath.
QCoro::Task<> ToolActions::showToolSettings(Tool tool)
{
    QPointer<ToolActions> self(this);
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    if (!texts || !m_dialogs.toolSettings)
        co_return;
    using l10n::LocalClientMessages;
    ToolSettingsRequest request;
    request.status = tool;
    request.installHint = LocalClientMessages::localizedToolInstallHint(*texts, tool);
    request.versionLabel = LocalClientMessages::localizedToolVersionLabel(*texts, tool);
    const QString path = tool.executablePath().value_or(QString()).trimmed();
    if (!path.isEmpty())
        request.installPath = path;
    const QString info = tool.infoText().value_or(QString()).trimmed();
    // Info that merely repeats the install hint would appear twice, so it is left out. The
    // comparison uses the raw trimmed texts, not the localized ones.
    if (!info.isEmpty() && info != tool.installHint().trimmed())
        request.infoText = LocalClientMessages::localizedToolInfoText(*texts, tool);

    // The dialog's actions close it through this link; it is set once built.
    const auto dialog = std::make_shared<QPointer<ModalDialog>>();
    // The link is null until the dialog is built and again once it is destroyed; the callback then
    // does nothing.
    request.onClose = [dialog] {
        if (*dialog)
            (*dialog)->dismissWithoutResult();
    };
    if (!path.isEmpty()) {
        request.onOpenInstallPath = [self, path] {
            if (self)
                core::spawnDetached(self->revealInstallPath(path));
        };
    }
    const ConfigureTarget target = configureTargetOf(tool);
    if (target != ConfigureTarget::none) {
        request.configureLabel = texts->local_action_configure();
        request.configureTitle = target == ConfigureTarget::git ? texts->local_git_configure_title()
            : target == ConfigureTarget::gitlabToken            ? texts->local_gitlab_token_title()
                                                                : texts->local_tool_versions_title(tool.name());
        request.onConfigure = [dialog, self, target, tool] {
            // Configuring closes the settings first and then opens its own dialogs. Uninstalling,
            // below, leaves them open until the question is answered.
            if (*dialog)
                (*dialog)->dismissWithoutResult();
            if (self)
                core::spawnDetached(self->runConfigureTarget(target, tool));
        };
    }
    // A tool that needs attention or has an update counts as present even when installed() is
    // false, so it can be removed if the jobs support that.
    const bool present = tool.installed() || tool.needsAttention() || tool.hasUpdateAvailable();
    if (present && m_jobs.supportsToolUninstall(tool.executable())) {
        request.onUninstall = [dialog, self, tool] {
            if (self)
                core::spawnDetached(self->uninstallFromSettings(tool, dialog));
        };
    }

    // The request is moved away here, so all its fields must be filled before. The link is set
    // right after and before open, so the callbacks find the dialog once it is shown.
    ModalDialog* settings = m_dialogs.toolSettings(std::move(request));
    *dialog = settings;
    co_await settings->open(RouteStack::of(m_view));
}

QCoro::Task<> ToolActions::runConfigureTarget(ConfigureTarget target, Tool tool)
{
    switch (target) {
    case ConfigureTarget::git:
        co_await configureGit();
        break;
    case ConfigureTarget::gitlabToken:
        co_await showGitlabTokenInfo();
        break;
    case ConfigureTarget::versions:
        co_await showAsdfPluginVersions(std::move(tool));
        break;
    case ConfigureTarget::none:
        break;
    }
}

QCoro::Task<> ToolActions::uninstallFromSettings(Tool tool, std::shared_ptr<QPointer<ModalDialog>> settings)
{
    QPointer<ToolActions> self(this);
    const bool confirmed = co_await confirmToolUninstall(tool);
    // The settings may have been closed while the question was open. A yes is then dropped and no
    // job is enqueued, as the dialog it was given from is gone or finished.
    if (!self || !confirmed || !*settings || (*settings)->isFinished())
        co_return;
    (*settings)->dismissWithoutResult();
    co_await uninstallTool(std::move(tool));
}

QCoro::Task<> ToolActions::revealInstallPath(QString path)
{
    QPointer<ToolActions> self(this);
    const bool revealed = co_await m_jobs.revealPathInFileManager(path);
    // Success needs no message; only a failure gives a notice, and only while the actions still
    // exist.
    if (revealed || !self)
        co_return;
    if (const l10n::AppLocalizations* texts = findLocalizations(m_view))
        showMainWindowNotice(texts->local_tool_open_path_failed());
}

QCoro::Task<> ToolActions::configureGit()
{
    QPointer<ToolActions> self(this);
    // Trimmed like everywhere else the account's identity reaches Git, also
    // as the credential user name: blanks around the e-mail address never
    // reach the Git credential settings.
    const workspace::GitIdentity identity = m_window.sessionGitIdentity();
    const QString name = identity.name();
    const QString email = identity.email();
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    if (!texts)
        co_return;
    // Both parts are required: with a name but no e-mail address, for example, no session runs, no
    // dialog opens and Git's status is not read again.
    if (name.isEmpty() || email.isEmpty()) {
        showMainWindowNotice(texts->local_git_identity_missing());
        co_return;
    }
    if (m_dialogs.installTool) {
        workspace::ToolInstallSession session = m_jobs.configureGitIdentitySession(email, email, name);
        // Its own dialog shows a failure or a cancel; the set-up dialog
        // follows in any case.
        QCoro::Task<bool> run = m_dialogs.installTool(m_view, texts->local_git_configure_title(), std::move(session));
        co_await std::move(run);
    }
    // The view is tested as well as self, because the next dialog is opened on it.
    if (!self || !m_view)
        co_return;
    if (m_dialogs.gitSetup) {
        QCoro::Task<> setUp = m_dialogs.gitSetup(m_view);
        co_await std::move(setUp);
    }
    if (!self)
        co_return;
    // Reached whatever the two dialogs returned, even when their slots are empty, so the card's
    // status is read again in each of these cases.
    co_await patchGitToolInSnapshot();
}

QCoro::Task<> ToolActions::patchGitToolInSnapshot()
{
    QPointer<ToolActions> self(this);
    // This copy is the baseline for the difference: applyToolChanges gets the tools before and
    // after the inspection, not a whole snapshot to put in place.
    const std::optional<DeveloperWorkspaceSnapshot> snapshot = m_window.workspace().snapshot();
    if (!snapshot)
        co_return;
    workspace::ToolJobs& jobs = m_jobs;
    try {
        QCoro::Task<DeveloperWorkspaceSnapshot> refresh
            = jobs.refreshGitToolStatus(*snapshot, m_window.sessionGitIdentity());
        const DeveloperWorkspaceSnapshot next = co_await std::move(refresh);
        // Only Git's status goes into the snapshot of the moment: an
        // organization switch meanwhile keeps its projects.
        if (self)
            m_window.workspace().applyToolChanges(snapshot->tools(), next.tools());
    } catch (...) {
        // A failed inspection is only logged; the snapshot keeps the status it had.
        core::QbLogger::error(QStringLiteral("[DevSetup] Re-inspecting Git failed"), std::current_exception());
    }
}

QCoro::Task<> ToolActions::showGitlabTokenInfo()
{
    QPointer<ToolActions> self(this);
    if (!m_view || !m_dialogs.gitlabToken)
        co_return;
    QCoro::Task<std::optional<bool>> dialog = m_dialogs.gitlabToken(m_view);
    const std::optional<bool> answer = co_await std::move(dialog);
    // Only an explicit yes restarts the snapshot: an empty answer does not equal true. The restart
    // is detached, so this coroutine ends without waiting for it.
    if (self && answer == true)
        core::spawnDetached(m_window.restartWorkspaceSnapshot({}));
}

QCoro::Task<> ToolActions::showAsdfPluginVersions(Tool tool)
{
    QPointer<ToolActions> self(this);
    // Tested here again although configureTargetOf already did, so a direct call with a tool that
    // names no plug-in also ends without asking the jobs.
    if (!hasManagedVersions(tool))
        co_return;
    QStringList versions;
    try {
        workspace::ToolJobs& jobs = m_jobs;
        versions = co_await jobs.loadManagedToolVersions(tool);
    } catch (...) {
        // After an error the list stays empty and the dialog still opens, showing no versions
        // read.
        core::QbLogger::error(
            QStringLiteral("[DevSetup] Reading the installed versions of %1 failed").arg(tool.executable()),
            std::current_exception());
    }
    // self comes first because m_view is a member: if the actions went away during the loading,
    // reading it would touch a destroyed object.
    const l10n::AppLocalizations* texts = self ? findLocalizations(m_view) : nullptr;
    if (!texts)
        co_return;
    auto* dialog = new ToolVersionsDialog(*texts, tool, versions);
    co_await dialog->open(RouteStack::of(m_view));
}

QCoro::Task<std::optional<BrewInstallConsent>> ToolActions::confirmMacOsHomebrewInstall()
{
    // Without a view or a slot the result is empty, which installTool takes as a cancel, so
    // Homebrew is not installed unasked.
    if (!m_view || !m_dialogs.brewInstallConfirm)
        co_return std::nullopt;
    QCoro::Task<std::optional<BrewInstallConsent>> dialog = m_dialogs.brewInstallConfirm(m_view);
    co_return co_await std::move(dialog);
}

QCoro::Task<> ToolActions::openInstallTaskDetails(TaskPtr task)
{
    if (!m_view || !m_dialogs.installTaskDetails)
        co_return;
    QCoro::Task<> dialog = m_dialogs.installTaskDetails(m_view, std::move(task), m_window.installQueue());
    co_await std::move(dialog);
}

ToolActions::TaskPtr ToolActions::installTaskFor(const Tool& tool) const
{
    // The queue is asked by executable alone, so a newer status of the same tool still finds its
    // job.
    return m_window.installQueue().activeTaskFor(tool.executable());
}

void ToolActions::handleInstallTaskFinished(TaskPtr task)
{
    const l10n::AppLocalizations* texts = findLocalizations(m_view);
    // A cancelled job gets neither refresh nor notification. The handled mark is kept on the task
    // itself, so when several ToolActions listen to one queue only the first to pass this test
    // reacts; one without texts leaves the task unmarked for another.
    if (!texts || !task || task->status() == ToolInstallTaskStatus::cancelled || task->finishHandled())
        return;
    task->setFinishHandled(true);
    const bool succeeded = task->status() == ToolInstallTaskStatus::success;
    // Failed jobs are refreshed too, since they may have changed the tool before they stopped.
    // Detached, so the notification does not wait for the inspection.
    core::spawnDetached(refreshToolsAfterInstall(task->tool().executable(), succeeded));

    using JobEnd = l10n::LocalClientMessages::JobEnd;
    // stateChanged replaces either outcome in the message only. succeeded keeps its value, so it
    // still decides the refresh and the removal from the queue.
    JobEnd end = succeeded ? JobEnd::succeeded : JobEnd::failed;
    // A job that found its tool in another state than the card showed did
    // nothing; the refresh above shows the state it found.
    if (task->lastMessage() == workspace::InstallStepRunner::stateChangedMessage)
        end = JobEnd::stateChanged;
    const QString message = l10n::LocalClientMessages::installFinishedNotice(*texts, task->tool(), task->label(), end);
    if (NoticeArea* notices = NoticeArea::root())
        notices->hideCurrent();
    QPointer<ToolActions> self(this);
    // Held apart from self, because removing the task needs only the queue and so still works when
    // the actions are gone.
    QPointer<ToolInstallQueueService> queue(&m_window.installQueue());
    showCorvaneBottomNotification(
        message,
        [self, task] {
            if (self)
                core::spawnDetached(self->openInstallTaskDetails(task));
        },
        [queue, task, succeeded] {
            // A failed job stays, with its log and its help, until the user
            // removes it in the install queue.
            if (queue && succeeded)
                queue->remove(task);
        });
}

// Goes through the refresh queue instead of calling refreshedAfterJob directly; the queue was
// given that method as its refresh behaviour in the constructor.
QCoro::Task<> ToolActions::refreshToolsAfterInstall(QString executable, bool succeeded)
{
    QPointer<ToolRefreshQueue> refreshes(m_refreshes);
    co_await refreshes->run(std::move(executable), succeeded);
}

// Works on the given snapshot and returns the result without publishing it; that is left to the
// apply behaviour set in the constructor.
QCoro::Task<DeveloperWorkspaceSnapshot> ToolActions::refreshedAfterJob(
    DeveloperWorkspaceSnapshot snapshot, QString executable, bool succeeded)
{
    // The jobs outlive the window, so the refresh goes on without it.
    workspace::ToolJobs& jobs = m_jobs;
    // Copied before the first co_await. After it the code uses only locals and the jobs reference,
    // neither this nor the window, so both may be gone by then.
    const workspace::GitIdentity identity = m_window.sessionGitIdentity();
    // A successful job can affect other tools, so the related ones are inspected too; after a
    // failure only the job's own tool is.
    QCoro::Task<DeveloperWorkspaceSnapshot> refresh = succeeded
        ? jobs.refreshRelatedToolStatuses(std::move(snapshot), executable, identity)
        : jobs.refreshSingleToolStatus(std::move(snapshot), executable, identity);
    DeveloperWorkspaceSnapshot next = co_await std::move(refresh);
    // Applies to a Git job whatever its outcome, but only when both name and e-mail address are
    // known; otherwise the refreshed snapshot is returned as it is.
    if (executable == gitId && !identity.name().isEmpty() && !identity.email().isEmpty()) {
        QCoro::Task<QList<workspace::DeveloperToolStatus>> configure
            = jobs.autoConfigureGitIfNeeded(identity.email(), identity.email(), identity.name(), next.tools());
        const QList<workspace::DeveloperToolStatus> tools = co_await std::move(configure);
        // The configuration step returns only tools, so the snapshot is put together again with
        // the root and projects of the refreshed one.
        next = DeveloperWorkspaceSnapshot(next.workspaceRoot(), tools, next.projects());
    }
    co_return next;
}

} // namespace corvane::ui

#include "moc_tool_actions.cpp"
