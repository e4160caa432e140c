#pragma once

#include "ui/kit/tile_button.h"
#include "workspace/queue/tool_install_task.h"

#include <functional>
#include <memory>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class IconButton;
class InstallTaskStatusChip;
class LinearProgressBar;

// One job of the install queue dialog, one click target that opens the
// job's details: the tool's picture, the label, the status chip and either
// a stop button (a waiting job, or a running one whose session can be
// cancelled) or a remove button (a finished job), never both; while the job
// runs an indeterminate bar; its latest message below. It rebuilds whenever
// its job changes.
class InstallQueueTaskRow final : public TileButton {
    Q_OBJECT
public:
    using TaskPtr = std::shared_ptr<workspace::ToolInstallTask>;
    using TaskAction = std::function<void(const TaskPtr&)>;

    // texts: the message table of the dialog that builds the row (the row
    // is not in the view tree yet).
    InstallQueueTaskRow(const l10n::AppLocalizations& texts, TaskPtr task, TaskAction onCancel, TaskAction onRemove,
        TaskAction onOpen, QWidget* parent = nullptr);

    const TaskPtr& task() const { return m_task; }
    // Null while not offered.
    IconButton* cancelButton() const { return m_cancel; }
    IconButton* removeButton() const { return m_remove; }
    InstallTaskStatusChip* statusChip() const { return m_chip; }
    LinearProgressBar* progressBar() const { return m_progress; }
    // The message line's text; empty when it is not shown.
    QString messageText() const;

    // Whether the row offers cancel for a job: waiting, or running with a
    // session that can be cancelled.
    static bool offersCancel(const workspace::ToolInstallTask& task);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    const l10n::AppLocalizations* m_texts;
    TaskPtr m_task;
    TaskAction m_onCancel;
    TaskAction m_onRemove;
    QWidget* m_content = nullptr;
    IconButton* m_cancel = nullptr;
    IconButton* m_remove = nullptr;
    InstallTaskStatusChip* m_chip = nullptr;
    LinearProgressBar* m_progress = nullptr;
    QString m_message;
};

} // namespace corvane::ui
