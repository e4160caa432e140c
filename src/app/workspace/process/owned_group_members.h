#pragma once

#include "process_identity.h"

#include <QHash>
#include <QList>

#include <functional>

namespace corvane::workspace {

// The processes of a process group that are provably ours, each noted with
// its id and start time, so that a signal sent later reaches none of another
// program's processes that was given one of these ids, or the group's id, in
// the meantime. A group's id is not given out again while the group has
// members: while a process of ours runs in it, every member is ours.
class OwnedGroupMembers final {
public:
    // groupIsOurs answers whether a process of ours that keeps the group's id
    // (its leader, which has not been reaped) runs in the group now.
    OwnedGroupMembers(qint64 group, std::function<bool()> groupIsOurs);

    qint64 group() const { return m_group; }
    bool groupIsOurs() const { return m_groupIsOurs(); }
    bool contains(qint64 processId) const { return m_ours.contains(processId); }

    // Notes the group's members that are provably ours and answers those new
    // to the list: every member while a process of ours (groupIsOurs, or a
    // noted one) runs in the group both before and after the look, else each
    // child of a noted process.
    QList<ProcessMark> gather();
    // Whether a noted process still runs.
    bool anyLeft() const;
    // Sends the signal to each noted process that still runs; answers
    // whether it was sent to any.
    bool signalLeft(int signal) const;
    // Sends the signal to each of the processes while it runs with its start
    // time (signalProcess).
    static void signalEach(const QList<ProcessMark>& processes, int signal);

private:
    bool isOurs(qint64 processId) const;
    bool oneOfOursRunsInGroup() const;

    qint64 m_group = 0;
    std::function<bool()> m_groupIsOurs;
    // Start time by process id.
    QHash<qint64, qint64> m_ours;
};

} // namespace corvane::workspace
