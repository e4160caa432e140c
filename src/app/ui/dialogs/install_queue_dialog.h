#pragma once

#include "ui/kit/modal_dialog.h"
#include "workspace/queue/tool_install_task.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>

class QPushButton;

namespace corvane::workspace {
class ToolInstallQueueService;
}

namespace corvane::ui {

class BoundedScrollArea;
class IconButton;
class InstallQueueTaskRow;
class ThemedLabel;

// Every job of the install queue, oldest first: waiting, running and
// finished installs and removals. A waiting or running job can be cancelled
// (after a confirmation), a finished one removed, all finished ones cleared;
// a click on a job opens its details. It keeps nothing of its own: it
// rebuilds from the queue whenever the queue changes. A click outside
// closes it; it gives no result.
class InstallQueueDialog final : public ModalDialog {
    Q_OBJECT
public:
    using TaskPtr = std::shared_ptr<workspace::ToolInstallTask>;

    static constexpr int widest = 540;
    static constexpr int listHeightLimit = 380;

    InstallQueueDialog(
        workspace::ToolInstallQueueService& queue, std::function<void(TaskPtr)> onOpenTask, QWidget* parent = nullptr);

    void setOnOpenTask(std::function<void(TaskPtr)> onOpenTask);

    QList<InstallQueueTaskRow*> rows() const;
    // Null while no job has finished.
    QPushButton* clearFinishedButton() const { return m_clearFinished; }
    QWidget* emptyPanel() const { return m_empty; }
    BoundedScrollArea* list() const { return m_list; }
    IconButton* closeIconButton() const { return m_closeIcon; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QCoro::Task<> cancelTask(TaskPtr task);

    workspace::ToolInstallQueueService& m_queue;
    std::function<void(TaskPtr)> m_onOpenTask;
    IconButton* m_closeIcon;
    ThemedLabel* m_title;
    QWidget* m_empty = nullptr;
    BoundedScrollArea* m_list;
    QWidget* m_footer;
    QPushButton* m_clearFinished = nullptr;
};

// The main window's downloads dialog over the context view's route stack: a
// click on a job closes it, then openDetails opens that job's details (while
// the context view still exists).
QCoro::Task<> showInstallQueueDialog(QWidget* context, workspace::ToolInstallQueueService& queue,
    std::function<void(std::shared_ptr<workspace::ToolInstallTask>)> openDetails);

} // namespace corvane::ui
