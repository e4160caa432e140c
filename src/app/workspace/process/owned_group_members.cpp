/*
 * Keeps a list of process ids with their start times and signals a process only while both still
 * match. gather fills the list, which anyLeft and signalLeft read, so signalLeft misses a process
 * that appeared after the last gather.
 */
#include "owned_group_members.h"

#include <algorithm>
#include <unistd.h>

namespace corvane::workspace {

OwnedGroupMembers::OwnedGroupMembers(qint64 group, std::function<bool()> groupIsOurs)
    : m_group(group)
    , m_groupIsOurs(std::move(groupIsOurs))
{
}

QList<ProcessMark> OwnedGroupMembers::gather()
{
    const bool before = groupIsOurs() || oneOfOursRunsInGroup();
    const QList<ProcessMark> members = processesInGroup(m_group);
    const bool whole = before && (groupIsOurs() || oneOfOursRunsInGroup());
    QList<ProcessMark> added;
    // Repeats until a pass adds nothing, as a child can be listed before its parent: with 10 noted
    // and the list 30 (parent 20), 20 (parent 10), the first pass adds 20 and the second 30.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcessMark& member : members) {
            if (m_ours.contains(member.processId) || !(whole || isOurs(member.parentId)))
                continue;
            m_ours.insert(member.processId, member.startTime);
            added.append(member);
            grew = true;
        }
    }
    return added;
}

bool OwnedGroupMembers::anyLeft() const
{
    return std::any_of(m_ours.keyBegin(), m_ours.keyEnd(), [this](qint64 processId) { return isOurs(processId); });
}

bool OwnedGroupMembers::signalLeft(int signal) const
{
    bool sent = false;
    // The call stands left of "||", so an earlier success does not skip the remaining processes.
    for (auto process = m_ours.cbegin(); process != m_ours.cend(); ++process)
        sent = signalProcess(process.key(), process.value(), signal) || sent;
    return sent;
}

void OwnedGroupMembers::signalEach(const QList<ProcessMark>& processes, int signal)
{
    for (const ProcessMark& process : processes)
        signalProcess(process.processId, process.startTime, signal);
}

bool OwnedGroupMembers::isOurs(qint64 processId) const
{
    return m_ours.contains(processId) && processStartTime(processId) == m_ours.value(processId);
}

bool OwnedGroupMembers::oneOfOursRunsInGroup() const
{
    return std::any_of(m_ours.keyBegin(), m_ours.keyEnd(), [this](qint64 processId) {
        // The group first: a process that is ours after the look was ours
        // at it (an id is not given out while its process runs).
        return ::getpgid(static_cast<pid_t>(processId)) == m_group && isOurs(processId);
    });
}

} // namespace corvane::workspace
