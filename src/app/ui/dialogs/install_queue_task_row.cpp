/*
 * Draws one queued job as a clickable tile and offers the action that suits its state. The frame
 * of the tile and its click handler are set up once, while rebuild() throws away the inner content
 * and makes it anew each time the job reports a change or the language changes. The row does not
 * act on the job itself: cancel, remove and open go to the callbacks it was given, with the shared
 * job pointer as argument. An empty callback makes its click do nothing.
 */
#include "install_queue_task_row.h"

#include "install_task_status_chip.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/linear_progress_bar.h"
#include "ui/kit/localized.h"
#include "ui/tools/asset_or_icon.h"
#include "ui/tools/tool_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace corvane::ui {

using workspace::ToolInstallTaskStatus;

// The message table is kept as a pointer, so it must stay alive as long as the row may rebuild
// with it. The row shares ownership of the job, so the connection to changed() has a live sender
// for the row's whole life.
InstallQueueTaskRow::InstallQueueTaskRow(const l10n::AppLocalizations& texts, TaskPtr task, TaskAction onCancel,
    TaskAction onRemove, TaskAction onOpen, QWidget* parent)
    : TileButton(parent)
    , m_texts(&texts)
    , m_task(std::move(task))
    , m_onCancel(std::move(onCancel))
    , m_onRemove(std::move(onRemove))
{
    setObjectName(QStringLiteral("local-install-queue-task"));
    setFill(&AppColorPalette::panel);
    setOutline(&AppColorPalette::border);
    setRadius(12);
    setAccessibleName(m_task->label());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 10, 10);
    connect(this, &QAbstractButton::clicked, this, [this, open = std::move(onOpen)] {
        if (open)
            open(m_task);
    });
    // Connected before the first rebuild(), which relies on m_texts, m_task and the outer layout
    // being in place.
    connect(m_task.get(), &workspace::ToolInstallTask::changed, this, &InstallQueueTaskRow::rebuild);
    rebuild();
}

// canCancel() is asked only of a running job; a waiting one can always be cancelled. A running job
// that answers no gets neither button in rebuild(), since it is not finished either.
bool InstallQueueTaskRow::offersCancel(const workspace::ToolInstallTask& task)
{
    return task.status() == ToolInstallTaskStatus::queued
        || (task.status() == ToolInstallTaskStatus::running && task.canCancel());
}

QString InstallQueueTaskRow::messageText() const
{
    return m_message;
}

void InstallQueueTaskRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // If no table is found, the row keeps its old one and its present texts, since m_texts
        // must not become null.
        if (const l10n::AppLocalizations* texts = findLocalizations(this)) {
            m_texts = texts;
            rebuild();
        }
    }
    TileButton::changeEvent(event);
}

void InstallQueueTaskRow::rebuild()
{
    const l10n::AppLocalizations* texts = m_texts;
    // A rebuild can be set off by a click on a button inside this content, so it is deleted later
    // and not under the running handler. Hidden, it takes no room in the layout beside the new
    // content.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // The buttons go away with the old content. Clearing the pointers here makes cancelButton()
    // and removeButton() return null unless the code below creates the button again.
    m_cancel = nullptr;
    m_remove = nullptr;
    m_message.clear();
    const workspace::ToolInstallTask& task = *m_task;
    const QString& tool = task.tool().executable();

    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* icon = new AssetOrIcon(toolAssetPathForExecutable(tool), toolIconForExecutable(tool), 20);
    icon->setColorRole(&AppColorPalette::textPrimary);
    auto* label = new ElidedLabel(task.label());
    label->setObjectName(QStringLiteral("local-install-queue-task-label"));
    label->setFontSpec(14, QFont::Bold);
    m_chip = new InstallTaskStatusChip(*texts, task);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(icon, 0, Qt::AlignVCenter);
    line->addWidget(label, 1, Qt::AlignVCenter);
    line->addWidget(m_chip, 0, Qt::AlignVCenter);
    // The two conditions form one chain, so at most one button is made: waiting gives stop,
    // finished gives remove, and running gives stop or nothing.
    if (offersCancel(task)) {
        m_cancel = new IconButton(QStringLiteral("stop_circle"));
        m_cancel->setColorRole(&AppColorPalette::danger);
        m_cancel->setToolTip(texts->corvane_action_cancel());
        m_cancel->setAccessibleName(texts->corvane_action_cancel());
        setAutomationId(m_cancel, QStringLiteral("local-install-queue-cancel"));
        connect(m_cancel, &QAbstractButton::clicked, this, [this] {
            if (m_onCancel)
                m_onCancel(m_task);
        });
        line->addWidget(m_cancel, 0, Qt::AlignVCenter);
    } else if (task.isFinished()) {
        m_remove = new IconButton(QStringLiteral("close"));
        m_remove->setColorRole(&AppColorPalette::textSecondary);
        m_remove->setToolTip(texts->local_install_queue_remove());
        m_remove->setAccessibleName(texts->local_install_queue_remove());
        setAutomationId(m_remove, QStringLiteral("local-install-queue-remove"));
        connect(m_remove, &QAbstractButton::clicked, this, [this] {
            if (m_onRemove)
                m_onRemove(m_task);
        });
        line->addWidget(m_remove, 0, Qt::AlignVCenter);
    }
    column->addLayout(line);

    // Cleared on each rebuild, so progressBar() is null again as soon as the job has left the
    // running state.
    m_progress = nullptr;
    if (task.status() == ToolInstallTaskStatus::running) {
        m_progress = new LinearProgressBar;
        column->addWidget(m_progress);
    }
    // Without a message there is no line and m_message stays empty from the clearing above. With
    // one, m_message keeps the full text, so messageText() is not affected by how the label
    // shortens it.
    if (const std::optional<QString> message = task.lastMessage()) {
        m_message = *message;
        auto* text = new ElidedLabel(*message, 2);
        text->setObjectName(QStringLiteral("local-install-queue-task-message"));
        text->setFontSpec(12);
        text->setColorRole(&AppColorPalette::textSecondary);
        column->addWidget(text);
    }
    // The content is added once it is complete; the layout makes the row its parent, and so its
    // owner.
    layout()->addWidget(m_content);
}

} // namespace corvane::ui

#include "moc_install_queue_task_row.cpp"
