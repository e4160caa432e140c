#pragma once

#include "ui/kit/modal_dialog.h"
#include "workspace/queue/tool_install_task.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace corvane::debug_report {
class SupportDebugService;
}
namespace corvane::workspace {
class ToolInstallQueueService;
}

namespace corvane::ui {

class BoundedScrollArea;
class InstallLogSection;
class InstallTaskStatusChip;
class LinearProgressBar;
class ThemedLabel;

// One job of the install queue in full: status, latest message, its whole
// log and, after a failure, a help box that writes a debug report and opens
// a mail draft to support. A waiting job, or a running one whose session can
// be cancelled, can be cancelled from here. It follows its job (also after
// the queue dropped it); closing it never cancels the job. A click outside
// closes it; it gives no result.
class InstallTaskDetailDialog final : public ModalDialog {
    Q_OBJECT
public:
    using TaskPtr = std::shared_ptr<workspace::ToolInstallTask>;

    static constexpr int widest = 620;

    // support writes and shows the debug report; it outlives the dialog.
    InstallTaskDetailDialog(TaskPtr task, workspace::ToolInstallQueueService& queue,
        debug_report::SupportDebugService& support, QWidget* parent = nullptr);

    const TaskPtr& task() const { return m_task; }
    bool isHelpBusy() const { return m_helpBusy; }
    const std::optional<QString>& debugFilePath() const { return m_debugFilePath; }
    // Shown as the user last chose, else while the job has failed.
    bool isLogShown() const;

    ThemedLabel* messageLabel() const { return m_message; }
    InstallTaskStatusChip* statusChip() const { return m_chip; }
    LinearProgressBar* progressBar() const { return m_progress; }
    QWidget* helpBox() const { return m_helpBox; }
    QLabel* helpText() const;
    QPushButton* helpButton() const { return m_help; }
    QPushButton* revealButton() const { return m_reveal; }
    InstallLogSection* logSection() const { return m_log; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitBody();
    QCoro::Task<> cancelTask();
    QCoro::Task<> getHelp();
    QCoro::Task<> revealDebugFile();
    void showNotice(const QString& text) const;

    TaskPtr m_task;
    workspace::ToolInstallQueueService& m_queue;
    debug_report::SupportDebugService& m_support;
    // The user's last choice on the log toggle; none until it is used.
    std::optional<bool> m_logChoice;
    bool m_helpBusy = false;
    std::optional<QString> m_debugFilePath;

    QHBoxLayout* m_headerRow;
    InstallTaskStatusChip* m_chip = nullptr;
    BoundedScrollArea* m_body;
    LinearProgressBar* m_progress;
    ThemedLabel* m_message;
    QWidget* m_helpBox;
    ThemedLabel* m_helpText;
    QPushButton* m_help;
    QPushButton* m_reveal;
    InstallLogSection* m_log;
    QWidget* m_buttonRow;
    QPushButton* m_cancel;
    QPushButton* m_close;
};

// Shows a job's details over the context view's route stack and completes
// when they have closed.
QCoro::Task<> showInstallTaskDetailDialog(QWidget* context, std::shared_ptr<workspace::ToolInstallTask> task,
    workspace::ToolInstallQueueService& queue, debug_report::SupportDebugService& support);

} // namespace corvane::ui
