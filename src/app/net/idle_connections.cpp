/*
 * Keeps a doubly linked list threaded through the entries themselves, so linking and unlinking
 * change only the neighbours or the list's ends, in constant time.
 */
#include "idle_connections.h"

namespace corvane::net {

IdleConnections::Entry::Entry(IdleConnections& list, HttpConnection* connection)
    : m_list(list)
    , m_connection(connection)
{
}

IdleConnections::Entry::~Entry()
{
    unlink();
}

void IdleConnections::Entry::link()
{
    if (m_linked)
        return;
    m_linked = true;
    m_previous = m_list.m_back;
    m_next = nullptr;
    (m_previous ? m_previous->m_next : m_list.m_front) = this;
    m_list.m_back = this;
}

void IdleConnections::Entry::unlink()
{
    // A sole entry has null neighbours too, so only the flag tells it from an unlinked one.
    if (!m_linked)
        return;
    m_linked = false;
    (m_previous ? m_previous->m_next : m_list.m_front) = m_next;
    (m_next ? m_next->m_previous : m_list.m_back) = m_previous;
    m_previous = nullptr;
    m_next = nullptr;
}

HttpConnection* IdleConnections::oldest(const std::function<bool(HttpConnection*)>& takes, int looks) const
{
    // m_next is read after the test, so a test that unlinks the entry it refuses ends the walk
    // early.
    for (Entry* entry = m_front; entry && looks > 0; entry = entry->m_next, --looks) {
        if (takes(entry->m_connection))
            return entry->m_connection;
    }
    return nullptr;
}

} // namespace corvane::net
