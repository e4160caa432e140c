/*
 * Shows one install job live and lets the user cancel it, ask support for help or look at the
 * debug report. The constructor builds the lasting widgets once; rebuild then copies the job's
 * state, the texts and the dialog's own flags into them. It runs on the job's changed signal, on
 * the log toggle, as getHelp moves on, and on changes of parent, language or palette. The button
 * handlers start detached coroutines, so the dialog can close or be deleted while one waits. Each
 * therefore holds a QPointer to the dialog and checks it after waiting, before it touches a member
 * again.
 */
#include "install_task_detail_dialog.h"

#include "install_cancel_confirm_dialog.h"
#include "install_log_section.h"
#include "install_queue_task_row.h"
#include "install_task_status_chip.h"

#include "core/app_exception.h"
#include "core/app_platform.h"
#include "core/async.h"
#include "core/build_settings.h"
#include "core/qb_logger.h"
#include "core/signal_wait.h"
#include "debug_report/support_debug_service.h"
#include "l10n/app_localizations.h"
#include "platform/plugins/url_launcher.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/bounded_scroll_area.h"
#include "ui/kit/button_tone.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/linear_progress_bar.h"
#include "ui/kit/localized.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/kit/tint_box.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"
#include "ui/tools/asset_or_icon.h"
#include "ui/tools/tool_icons.h"
#include "workspace/queue/tool_install_queue_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace corvane::ui {

namespace {

using workspace::ToolInstallTaskStatus;

// The button has no parent yet; it gets one when its layout is put into a widget. The icon size of
// 18 matches the size at which rebuild draws the icons.
QPushButton* button(ButtonVariant variant, const QString& id)
{
    auto* created = new QPushButton;
    setButtonVariant(created, variant);
    created->setIconSize(QSize(18, 18));
    setAutomationId(created, id);
    return created;
}

// The support address of this build, as the mail draft uses it.
QString supportAddress()
{
    // Trimmed before the test, so an address made of blanks is tested as an empty one. An unset
    // address reaches the help hint as an empty string.
    const QString address = core::BuildSettings::current().supportEmail().trimmed();
    return core::BuildSettings::isUnset(address) ? QString() : address;
}

} // namespace

// The task must not be null: the constructor already reads its tool and label. The queue and the
// support service are kept as references, so both must outlive the dialog.
InstallTaskDetailDialog::InstallTaskDetailDialog(TaskPtr task, workspace::ToolInstallQueueService& queue,
    debug_report::SupportDebugService& support, QWidget* parent)
    : ModalDialog(parent)
    , m_task(std::move(task))
    , m_queue(queue)
    , m_support(support)
    , m_headerRow(new QHBoxLayout)
    , m_body(new BoundedScrollArea(400))
    , m_progress(new LinearProgressBar)
    , m_message(new ThemedLabel)
    , m_helpBox(new TintBox(&AppColorPalette::warning, 0.10, 0.40, 12))
    , m_helpText(new ThemedLabel)
    , m_help(button(ButtonVariant::filled, QStringLiteral("local-install-help-action")))
    , m_reveal(button(ButtonVariant::outlined, QStringLiteral("local-install-help-reveal")))
    , m_log(new InstallLogSection)
    , m_buttonRow(new QWidget)
    , m_cancel(button(ButtonVariant::text, QStringLiteral("local-install-task-cancel")))
    , m_close(button(ButtonVariant::filled, QStringLiteral("local-install-task-close")))
{
    setObjectName(QStringLiteral("local-install-task-dialog"));
    setSurfaceWidth(widest, widest);

    const QString& tool = m_task->tool().executable();
    auto* icon = new AssetOrIcon(toolAssetPathForExecutable(tool), toolIconForExecutable(tool), 26);
    icon->setColorRole(&AppColorPalette::textPrimary);
    // The icon and the label are read from the job once, here; rebuild leaves them alone.
    auto* label = new ElidedLabel(m_task->label());
    label->setObjectName(QStringLiteral("local-install-task-label"));
    label->setFontSpec(20, QFont::Bold);
    m_headerRow->setSpacing(12);
    m_headerRow->addWidget(icon, 0, Qt::AlignVCenter);
    m_headerRow->addWidget(label, 1, Qt::AlignVCenter);

    m_message->setObjectName(QStringLiteral("local-install-task-message"));
    m_message->setColorRole(&AppColorPalette::textSecondary);
    m_message->setWordWrap(true);

    // The help box of a failed job.
    m_helpBox->setObjectName(QStringLiteral("local-install-help"));
    m_helpText->setWordWrap(true);
    m_helpText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(m_help, &QPushButton::clicked, this, [this] { core::spawnDetached(getHelp()); });
    connect(m_reveal, &QPushButton::clicked, this, [this] { core::spawnDetached(revealDebugFile()); });
    auto* helpButtons = new QHBoxLayout;
    helpButtons->setSpacing(8);
    helpButtons->addWidget(m_help);
    helpButtons->addWidget(m_reveal);
    helpButtons->addStretch(1);
    auto* help = new QVBoxLayout(m_helpBox);
    help->setContentsMargins(16, 14, 16, 14);
    help->setSpacing(12);
    help->addWidget(m_helpText);
    help->addLayout(helpButtons);

    // The new choice is the opposite of what shows now, which need not come from an earlier
    // choice. On a failed job with no choice yet the log is open, so the first click stores false
    // and it stays shut. On a running job the first click stores true, and the log stays open
    // however the job ends.
    connect(m_log, &InstallLogSection::toggled, this, [this] {
        m_logChoice = !isLogShown();
        rebuild();
    });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(m_progress);
    column->addWidget(m_message);
    column->addWidget(m_helpBox);
    column->addWidget(m_log);
    m_body->replaceContent(content);

    setButtonTone(m_cancel, &AppColorPalette::danger);
    connect(m_cancel, &QPushButton::clicked, this, [this] { core::spawnDetached(cancelTask()); });
    connect(m_close, &QPushButton::clicked, this, &ModalDialog::dismissWithoutResult);
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);

    contentLayout()->setSpacing(16);
    contentLayout()->addLayout(m_headerRow);
    contentLayout()->addWidget(m_body);
    contentLayout()->addWidget(m_buttonRow);

    // The dialog shares ownership of the job, so the sender lives as long as this connection is
    // needed. The call after it fills in the first state, since changed only tells of later ones.
    connect(m_task.get(), &workspace::ToolInstallTask::changed, this, &InstallTaskDetailDialog::rebuild);
    rebuild();
}

bool InstallTaskDetailDialog::isLogShown() const
{
    return m_logChoice.value_or(m_task->status() == ToolInstallTaskStatus::failure);
}

QLabel* InstallTaskDetailDialog::helpText() const
{
    return m_helpText;
}

// Sets the changing parts from scratch, so a caller only has to change a flag and call this. When
// no localizations are found it changes nothing; a later change of parent or language calls it
// again.
void InstallTaskDetailDialog::rebuild()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    const workspace::ToolInstallTask& task = *m_task;
    const ToolInstallTaskStatus status = task.status();

    // A chip shows one fixed status, so it is replaced, not updated. The old one is hidden at
    // once, or both would show side by side until the event loop deletes it. The new one goes to
    // the end of the row, after the stretching label.
    if (m_chip) {
        m_chip->hide();
        m_chip->deleteLater();
    }
    m_chip = new InstallTaskStatusChip(*texts, task);
    m_headerRow->addWidget(m_chip, 0, Qt::AlignVCenter);

    m_progress->setVisible(status == ToolInstallTaskStatus::running);
    // An empty log means that nothing has been reported yet. A log with entries but no last
    // message gives an empty line instead.
    m_message->setText(
        task.log().isEmpty() ? texts->local_install_preparing() : task.lastMessage().value_or(QString()));

    const bool failed = status == ToolInstallTaskStatus::failure;
    m_helpBox->setVisible(failed);
    m_helpText->setText(texts->local_install_help_hint(supportAddress()));
    m_help->setText(texts->local_install_help_action());
    m_help->setEnabled(!m_helpBusy);
    m_help->setIcon(IconFont::icon(
        QStringLiteral("support_agent"), CorvaneTheme::filledButtonContent(AppColors::of(this), !m_helpBusy), 18));
    m_reveal->setText(texts->local_install_help_reveal_file());
    m_reveal->setIcon(IconFont::icon(QStringLiteral("folder_open"), AppColors::of(this).textPrimary, 18));
    // The button sits inside the help box, so it shows only when the job has failed and a report
    // has been written.
    m_reveal->setVisible(m_debugFilePath.has_value());

    // The log section gets the whole log again at each change, one line per entry in the job's
    // order.
    QList<InstallLogLine> lines;
    lines.reserve(task.log().size());
    for (const workspace::ToolInstallLogEntry& entry : task.log())
        lines.append({ entry.message(), entry.state() });
    m_log->present(*texts, lines, isLogShown());

    m_cancel->setText(texts->corvane_action_cancel());
    // The rule is the one of the queue's row, so both places offer Cancel for the same jobs.
    m_cancel->setVisible(InstallQueueTaskRow::offersCancel(task));
    m_close->setText(texts->corvane_action_close());
}

// The local copy of the pointer keeps the job alive while the confirmation is open, even if this
// dialog is deleted meanwhile. The queue is reached through the dialog, so it is used only after
// the check.
QCoro::Task<> InstallTaskDetailDialog::cancelTask()
{
    const QPointer<InstallTaskDetailDialog> self(this);
    const TaskPtr task = m_task;
    const bool confirmed = co_await confirmInstallCancel(this, task->label());
    if (!self || isFinished() || !confirmed)
        co_return;
    m_queue.cancel(task);
}

// Writes the debug report first and then opens the mail draft that refers to it. The two can fail
// separately, and each failure has its own notice.
QCoro::Task<> InstallTaskDetailDialog::getHelp()
{
    // Keeps a second call from writing another report while the first one is waiting.
    if (m_helpBusy)
        co_return;
    const QPointer<InstallTaskDetailDialog> self(this);
    // The job and the service are taken into locals because the dialog may be gone after the wait
    // below, while the report is still written. No member is used between that wait and the check
    // of self.
    const TaskPtr task = m_task;
    debug_report::SupportDebugService& support = m_support;
    m_helpBusy = true;
    rebuild();
    // The disabled button shows before the work starts.
    co_await core::sleepFor(std::chrono::milliseconds(0));

    std::optional<QString> written;
    try {
        // An exception leaves written empty, which is how the code below recognises the failure.
        written = support.writeDebugReport(*task);
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[InstallTaskDetails] The debug report could not be written"), std::current_exception());
    }
    // A report written for a dialog closed meanwhile stays on disk.
    if (!self || isFinished())
        co_return;
    if (!written) {
        showNotice(findLocalizations(this)->local_install_help_file_failed());
    } else {
        // Set only on success, so after a failed second attempt the path of the earlier report
        // stays and can still be revealed. The rebuild makes the reveal button appear before the
        // mail app is tried.
        m_debugFilePath = *written;
        rebuild();
        // The report is there: whatever goes wrong with the mail draft from
        // here on (no support address in this build, no mail app) is told
        // as such, and the report stays to be shown.
        bool opened = false;
        try {
            const QUrl mail = support.buildMailtoUri(*written, *task);
            platform::UrlLauncher* launcher = core::AppPlatform::plugins().urlLauncher.data();
            // Stays false when the platform has no launcher, when the launcher refuses the
            // address, or when building the address throws; all three end in the same notice.
            opened = launcher && launcher->launch(mail);
        } catch (...) {
            core::QbLogger::info(QStringLiteral("[InstallTaskDetails] The mail draft could not be opened: ")
                + core::describeException(std::current_exception()));
        }
        if (!opened)
            showNotice(findLocalizations(this)->local_install_help_mail_failed());
    }
    // Reached after success and failure alike, so the help button can be used again. Only a closed
    // dialog skips it.
    m_helpBusy = false;
    rebuild();
}

// Works on a copy of the path, since the member may be gone or replaced by a newer report during
// the wait. Success needs no message; only a failure is told.
QCoro::Task<> InstallTaskDetailDialog::revealDebugFile()
{
    if (!m_debugFilePath)
        co_return;
    const QPointer<InstallTaskDetailDialog> self(this);
    const QString path = *m_debugFilePath;
    debug_report::SupportDebugService& support = m_support;
    const bool revealed = co_await support.revealInFileManager(path);
    if (!self || isFinished() || revealed)
        co_return;
    showNotice(findLocalizations(this)->local_install_help_reveal_failed());
}

// Without a root notice area the text is dropped silently.
void InstallTaskDetailDialog::showNotice(const QString& text) const
{
    if (NoticeArea* notices = NoticeArea::root())
        notices->showText(text);
}

void InstallTaskDetailDialog::changeEvent(QEvent* event)
{
    // New texts can change the height of the header and the buttons, so the body is fitted again
    // after the rebuild.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) {
        rebuild();
        fitBody();
    }
    // The icons are drawn in fixed colours when rebuild makes them, so a new palette needs new
    // icons. Sizes stay the same, so nothing is fitted here.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
    ModalDialog::changeEvent(event);
}

void InstallTaskDetailDialog::resizeEvent(QResizeEvent* event)
{
    ModalDialog::resizeEvent(event);
    fitBody();
}

// Only the header and button heights are passed, because these two rows stay outside the scrolling
// body.
void InstallTaskDetailDialog::fitBody()
{
    // The log gives way when the window is short: everything between the
    // header and the buttons scrolls.
    m_body->setHeightLimit(scrollingBodyHeight({ m_headerRow->sizeHint().height(), m_buttonRow->sizeHint().height() }));
}

QCoro::Task<> showInstallTaskDetailDialog(QWidget* context, std::shared_ptr<workspace::ToolInstallTask> task,
    workspace::ToolInstallQueueService& queue, debug_report::SupportDebugService& support)
{
    auto* dialog = new InstallTaskDetailDialog(std::move(task), queue, support);
    co_await dialog->open(RouteStack::of(context));
}

} // namespace corvane::ui

#include "moc_install_task_detail_dialog.cpp"
