#pragma once

#include "install_log_section.h"

#include "ui/kit/modal_dialog.h"
#include "workspace/progress/install_progress_step.h"
#include "workspace/progress/tool_install_progress.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QList>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace corvane::workspace {
class ToolInstallSessionWatcher;
}

namespace corvane::ui {

class BoundedScrollArea;
class CircularSpinner;
class ThemedLabel;

// The live progress of one long operation of the workspace service (the Git
// set-up, a project clone): the title, the latest message, the steps with
// their percentage when the session reports steps (else a loading
// indicator), the log of all events, Cancel (when the session has a cancel
// action) and the main button, which is "Running…" and disabled until the
// session ends.
//
// A click outside and Esc never close it. It closes itself with true right
// after a success; after a failure or a cancel, Close gives false. A stream
// that ends without a final event ends it like a failure. Going away never
// cancels the session: it runs on unseen.
class InstallToolDialog final : public ModalDialog {
    Q_OBJECT
public:
    static constexpr int widest = 620;

    InstallToolDialog(QString title, workspace::ToolInstallSession session, QWidget* parent = nullptr);

    // The state the dialog shows.
    const QList<workspace::ToolInstallProgress>& events() const { return m_events; }
    const QList<workspace::InstallProgressStep>& steps() const { return m_steps; }
    bool isSessionFinished() const { return m_finished; }
    bool succeeded() const { return m_succeeded; }
    bool isCancelRequested() const { return m_cancelRequested; }
    bool isLogExpanded() const { return m_logExpanded; }

    // Null when the session has no cancel action.
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* mainButton() const { return m_mainButton; }
    ThemedLabel* messageLabel() const { return m_message; }
    InstallLogSection* logSection() const { return m_log; }
    // Shown while there are no steps and the session runs.
    CircularSpinner* loadingIndicator() const { return m_loading; }
    QWidget* stepsView() const { return m_stepsView; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void handleEvent(const workspace::ToolInstallProgress& event);
    void handleStreamEnd();
    QCoro::Task<> requestCancel();
    void rebuild();
    void rebuildSteps(const l10n::AppLocalizations& texts);
    void fitBody();

    QString m_title;
    std::function<void()> m_cancel;
    workspace::ToolInstallSessionWatcher* m_watcher;

    QList<workspace::ToolInstallProgress> m_events;
    QList<workspace::InstallProgressStep> m_steps;
    // The steps the rows show (rebuilt when they change).
    QList<workspace::InstallProgressStep> m_stepsBuiltFor;
    bool m_finished = false;
    bool m_succeeded = false;
    bool m_logExpanded = false;
    bool m_cancelRequested = false;

    BoundedScrollArea* m_body;
    ThemedLabel* m_titleLabel;
    ThemedLabel* m_message;
    QWidget* m_stepsView;
    QVBoxLayout* m_stepsLayout;
    CircularSpinner* m_loading;
    InstallLogSection* m_log;
    QWidget* m_buttonRow;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_mainButton;
};

// Shows the dialog for a freshly started session over the context view's
// route stack: true when the session succeeded, else false.
QCoro::Task<bool> showInstallToolDialog(QWidget* context, QString title, workspace::ToolInstallSession session);

} // namespace corvane::ui
