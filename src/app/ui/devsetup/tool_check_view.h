#pragma once

#include "workspace/models/developer_tool_status.h"
#include "workspace/models/git_identity.h"
#include "workspace/progress/progress_stream.h"
#include "workspace/progress/tool_check_progress.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace corvane::workspace {
class ToolCheckProgressWatcher;
class FirstRunToolCheck;
} // namespace corvane::workspace

namespace corvane::ui {

class IconView;
class LinearProgressBar;
class ThemedLabel;
class ToolCheckRow;

// The first-run tool check: the inspection of every tool of the catalogue,
// one row per tool from waiting to checking to its result, with a progress
// bar and a count. 700 ms after the last event it hands the statuses found
// to onComplete, once, and never once the view is gone. It has no buttons:
// an inspection that ends without its last event (it could not finish)
// completes all the same, with the statuses found so far, so the window
// never stays on it.
class ToolCheckView final : public QWidget {
    Q_OBJECT
public:
    using Source = std::function<workspace::ProgressStream<workspace::ToolCheckProgress>(workspace::GitIdentity)>;
    using OnComplete = std::function<void(QList<workspace::DeveloperToolStatus>)>;

    static constexpr std::chrono::milliseconds completionDelay { 700 };

    // The inspection of the tool jobs (the workspace service), which outlive
    // the view.
    static Source inspectionOf(workspace::FirstRunToolCheck& check);

    ToolCheckView(Source source, workspace::GitIdentity identity, OnComplete onComplete,
        std::chrono::milliseconds delay = completionDelay, QWidget* parent = nullptr);
    ~ToolCheckView() override;

    const QList<workspace::ToolCheckItem>& items() const { return m_items; }
    bool isDone() const { return m_done; }
    // The count and bar; hidden before the first event.
    QWidget* progressRow() const { return m_progressRow; }
    LinearProgressBar* progressBar() const { return m_bar; }
    QString progressText() const;
    IconView* headerIcon() const { return m_headerIcon; }
    QList<ToolCheckRow*> rows() const;
    // The number of items whose check has finished.
    static int checkedCount(const QList<workspace::ToolCheckItem>& items);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void handleProgress(const workspace::ToolCheckProgress& event);
    void handleFinished(bool completed);
    void completeLater(QList<workspace::DeveloperToolStatus> tools);
    void rebuild();

    OnComplete m_onComplete;
    std::chrono::milliseconds m_delay;
    QPointer<workspace::ToolCheckProgressWatcher> m_watcher;
    QList<workspace::ToolCheckItem> m_items;
    bool m_done = false;
    bool m_completionScheduled = false;

    QScrollArea* m_scroll;
    IconView* m_headerIcon;
    ThemedLabel* m_title;
    ThemedLabel* m_subtitle;
    QWidget* m_progressRow;
    LinearProgressBar* m_bar;
    ThemedLabel* m_count;
    QWidget* m_rowsBox;
    QVBoxLayout* m_rows;
};

} // namespace corvane::ui
