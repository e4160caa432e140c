#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::workspace {

// The project folders a clone script works in. One script per folder at a
// time: two clones of one project (a second press in the main window, the
// workspace agent's clone) must never write into the same repositories at
// once; the later one waits for the earlier one to end.
class CloneFolderLocks final {
public:
    // Released when the last copy goes.
    using Hold = std::shared_ptr<void>;

    explicit CloneFolderLocks(std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100));
    Q_DISABLE_COPY_MOVE(CloneFolderLocks)

    // Waits until no other clone holds the folder, then holds it; none when
    // cancelled says so while it waits.
    QCoro::Task<Hold> acquire(QString folder, std::function<bool()> cancelled);
    bool isHeld(const QString& folder) const;

private:
    static QString keyOf(const QString& folder);

    std::chrono::milliseconds m_pollInterval;
    // Shared with the holds, which may outlive the locks.
    std::shared_ptr<QSet<QString>> m_held = std::make_shared<QSet<QString>>();
};

} // namespace corvane::workspace
