#pragma once

#include "workspace/models/developer_workspace_snapshot.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::ui {

// The refreshes of tool statuses after finished install jobs, one after
// another: each starts from the snapshot that is current when its turn
// comes, which holds what the ones before it applied, so a refresh that ends
// last never drops the statuses another one patched in. A refresh that
// fails leaves the snapshot as it was; once the queue is gone, turns still
// waiting end without refreshing.
class ToolRefreshQueue final : public QObject {
    Q_OBJECT
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;

    struct Behaviours {
        // The snapshot now; none: nothing to refresh.
        std::function<std::optional<Snapshot>()> current;
        // The snapshot with the job's tools re-inspected.
        std::function<QCoro::Task<Snapshot>(Snapshot snapshot, QString executable, bool succeeded)> refresh;
        // The refresh's start and end: the statuses it changed go into the
        // snapshot of the moment.
        std::function<void(const Snapshot& start, const Snapshot& end)> apply;
    };

    explicit ToolRefreshQueue(Behaviours behaviours, QObject* parent = nullptr);
    ~ToolRefreshQueue() override;
    Q_DISABLE_COPY_MOVE(ToolRefreshQueue)

    // Waits for the refreshes queued before, then refreshes and applies.
    QCoro::Task<> run(QString executable, bool succeeded);

private:
    struct Turn;
    Behaviours m_behaviours;
    std::shared_ptr<Turn> m_last;
};

} // namespace corvane::ui
