/*
 * Shows the jobs of the install queue in a modal dialog and passes the user's choices back to the
 * queue. rebuild() reads the queue and makes new rows; it runs at construction, when the queue
 * reports a change, and when the parent or the language changes. Removing and clearing go straight
 * to the queue, while cancelling first waits for a confirmation in cancelTask().
 * showInstallQueueDialog() creates the dialog, wires the opening of a job's details and waits
 * until the dialog is done.
 */
#include "install_queue_dialog.h"

#include "install_cancel_confirm_dialog.h"
#include "install_queue_task_row.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/bounded_scroll_area.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/localized.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"
#include "workspace/queue/tool_install_queue_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace corvane::ui {

namespace {

constexpr int queueRowGap = 8;

} // namespace

// The queue is held by reference and has to outlive the dialog. The title, list and footer must
// exist before the queue is connected, because rebuild() uses them without a null test.
InstallQueueDialog::InstallQueueDialog(
    workspace::ToolInstallQueueService& queue, std::function<void(TaskPtr)> onOpenTask, QWidget* parent)
    : ModalDialog(parent)
    , m_queue(queue)
    , m_onOpenTask(std::move(onOpenTask))
    , m_closeIcon(new IconButton(QStringLiteral("close")))
    , m_title(new ThemedLabel)
    , m_list(new BoundedScrollArea(listHeightLimit))
    , m_footer(new QWidget)
{
    setObjectName(QStringLiteral("local-install-queue-dialog"));
    setSurfaceWidth(widest, widest);
    auto* downloads = new IconView(QStringLiteral("download"), 22);
    downloads->setColorRole(&AppColorPalette::textPrimary);
    m_title->setFontSpec(20, QFont::Bold);
    setAutomationId(m_closeIcon, QStringLiteral("local-install-queue-close"));
    connect(m_closeIcon, &QAbstractButton::clicked, this, &ModalDialog::dismissWithoutResult);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(downloads, 0, Qt::AlignVCenter);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    header->addWidget(m_closeIcon, 0, Qt::AlignVCenter);

    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addStretch(1);

    contentLayout()->setSpacing(16);
    contentLayout()->addLayout(header);
    contentLayout()->addWidget(m_list);
    contentLayout()->addWidget(m_footer);

    connect(&m_queue, &workspace::ToolInstallQueueService::changed, this, &InstallQueueDialog::rebuild);
    // This call returns early if no message table can be found from here yet; the ParentChange
    // event then brings the next try in changeEvent().
    rebuild();
}

// The rows are looked up in the current content on each call and not kept in a member, so no list
// of pointers can go stale when rebuild() replaces them.
QList<InstallQueueTaskRow*> InstallQueueDialog::rows() const
{
    QList<InstallQueueTaskRow*> shown;
    if (QWidget* content = m_list->widget())
        shown = content->findChildren<InstallQueueTaskRow*>();
    return shown;
}

void InstallQueueDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        rebuild();
    // The icon is made with a fixed colour, so a new palette does not reach it by itself and it
    // has to be made again.
    if (event->type() == QEvent::PaletteChange && m_clearFinished)
        m_clearFinished->setIcon(IconFont::icon(QStringLiteral("clear_all"), AppColors::of(this).primary, 18));
    ModalDialog::changeEvent(event);
}

void InstallQueueDialog::rebuild()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    m_title->setText(texts->local_install_queue_title());
    m_closeIcon->setToolTip(texts->corvane_action_close());
    m_closeIcon->setAccessibleName(texts->corvane_action_close());

    // One copy of the list serves both the rows and the test for finished jobs below, so the two
    // agree within a rebuild. The shared pointers in it also keep the jobs alive meanwhile.
    const QList<TaskPtr> tasks = m_queue.tasks();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(queueRowGap);
    // The old empty panel belongs to the content about to be replaced, so the pointer is cleared
    // before a new panel may be set.
    m_empty = nullptr;
    if (tasks.isEmpty()) {
        auto* empty = new RoundedBox(&AppColorPalette::panel, 12);
        setAutomationId(empty, QStringLiteral("local-install-queue-empty"));
        auto* text = ThemedLabel::wrapped(texts->local_install_queue_empty(), &AppColorPalette::textSecondary);
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setContentsMargins(16, 16, 16, 16);
        emptyLayout->addWidget(text);
        column->addWidget(empty);
        m_empty = empty;
    }
    for (const TaskPtr& task : tasks) {
        // cancelTask() takes its own copy of the shared pointer. The job therefore stays valid
        // while the confirmation is open, even if a rebuild replaces the row that passed it.
        column->addWidget(new InstallQueueTaskRow(
            *texts, task, [this](const TaskPtr& chosen) { core::spawnDetached(cancelTask(chosen)); },
            [this](const TaskPtr& chosen) { m_queue.remove(chosen); },
            [this](const TaskPtr& chosen) {
                // The callback is read at the click, not when the row is built, so one set later
                // through setOnOpenTask() also works for rows already shown.
                if (m_onOpenTask)
                    m_onOpenTask(chosen);
            }));
    }
    // The list keeps its place while it is rebuilt.
    const int scrolled = m_list->verticalScrollBar()->value();
    m_list->replaceContent(content);
    // The position was read before the content changed. A scroll bar limits a value to its range,
    // so if the list has become shorter the view stops at the new end.
    m_list->verticalScrollBar()->setValue(scrolled);

    // "Clear finished" only once a job has finished.
    if (m_clearFinished) {
        // A rebuild can start from this button's own click, through clearFinished(), so the button
        // is not deleted on the spot but once control is back in the event loop. Hiding it at once
        // keeps it from standing beside its successor until then.
        m_clearFinished->hide();
        m_clearFinished->deleteLater();
        m_clearFinished = nullptr;
    }
    const bool anyFinished
        = std::any_of(tasks.cbegin(), tasks.cend(), [](const TaskPtr& task) { return task->isFinished(); });
    if (anyFinished) {
        m_clearFinished = new QPushButton(texts->local_install_queue_clear_finished());
        setButtonVariant(m_clearFinished, ButtonVariant::text);
        m_clearFinished->setIcon(IconFont::icon(QStringLiteral("clear_all"), AppColors::of(this).primary, 18));
        setAutomationId(m_clearFinished, QStringLiteral("local-install-queue-clear-finished"));
        connect(m_clearFinished, &QPushButton::clicked, this, [this] { m_queue.clearFinished(); });
        m_footer->layout()->addWidget(m_clearFinished);
    }
    m_footer->setVisible(anyFinished);
}

void InstallQueueDialog::setOnOpenTask(std::function<void(TaskPtr)> onOpenTask)
{
    m_onOpenTask = std::move(onOpenTask);
}

// Asks first and cancels only on a yes. The dialog can be destroyed or finished during the wait,
// so self is tested before isFinished() or m_queue is touched; in both cases, and on a no, the job
// is left alone.
QCoro::Task<> InstallQueueDialog::cancelTask(TaskPtr task)
{
    const QPointer<InstallQueueDialog> self(this);
    const bool confirmed = co_await confirmInstallCancel(this, task->label());
    if (!self || isFinished() || !confirmed)
        co_return;
    m_queue.cancel(task);
}

QCoro::Task<> showInstallQueueDialog(QWidget* context, workspace::ToolInstallQueueService& queue,
    std::function<void(std::shared_ptr<workspace::ToolInstallTask>)> openDetails)
{
    // The dialog starts without a callback because the callback needs a pointer to the dialog
    // itself; it is set right after, before the dialog opens.
    auto* dialog = new InstallQueueDialog(queue, {});
    const QPointer<InstallQueueDialog> shown(dialog);
    const QPointer<QWidget> opener(context);
    dialog->setOnOpenTask([shown, opener, openDetails = std::move(openDetails)](InstallQueueDialog::TaskPtr task) {
        // The dialog is closed before the details open, so they do not appear on top of it. The
        // opener is tested only after that, and if it is gone the click just closes the dialog.
        if (shown)
            shown->dismissWithoutResult();
        if (opener && openDetails)
            openDetails(std::move(task));
    });
    co_await dialog->open(RouteStack::of(context));
}

} // namespace corvane::ui

#include "moc_install_queue_dialog.cpp"
