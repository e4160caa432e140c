#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::workspace {

// The project folders a clone script works in. One script at a time in a
// folder and in what lies inside it: two clones of one project (a second
// press in the main window, the workspace agent's clone), of one folder
// named two ways (through a link), or of a project folder and another
// project's folder inside it must never write into the same repositories
// at once; the later one waits for the earlier one to end. A folder counts
// by its path with links followed, so each clone holds one folder and
// nothing waits in a circle.
class CloneFolderLocks final {
public:
    // Released when the last copy goes.
    using Hold = std::shared_ptr<void>;

    explicit CloneFolderLocks(std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100));
    Q_DISABLE_COPY_MOVE(CloneFolderLocks)

    // Waits until no other clone holds the folder, a folder inside it or
    // one it lies inside, then holds it; none when cancelled says so while
    // it waits.
    QCoro::Task<Hold> acquire(QString folder, std::function<bool()> cancelled);
    // The held folder (links followed) that a clone of this one would wait
    // for: the folder itself, one inside it or one it lies inside. Empty
    // when there is none.
    QString holderInTheWay(const QString& folder) const;

private:
    static QString keyOf(const QString& folder);
    static QString holderAmong(const QSet<QString>& held, const QString& key);

    std::chrono::milliseconds m_pollInterval;
    // Shared with the holds, which may outlive the locks.
    std::shared_ptr<QSet<QString>> m_held = std::make_shared<QSet<QString>>();
};

} // namespace corvane::workspace
