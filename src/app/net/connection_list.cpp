/*
 * Orders connections in a doubly linked list whose nodes are the entries themselves, so linking
 * and unlinking need no search. Entries join at the back and moveToBack() puts them there again,
 * which leaves the one longest unmoved at the front. A linked entry unlinks itself when destroyed,
 * so the list must outlive it.
 */
#include "connection_list.h"

namespace corvane::net {

ConnectionList::Entry::Entry(ConnectionList& list, HttpConnection* connection)
    : m_list(list)
    , m_connection(connection)
{
}

ConnectionList::Entry::~Entry()
{
    unlink();
}

void ConnectionList::Entry::link()
{
    if (m_linked)
        return;
    m_linked = true;
    m_previous = m_list.m_back;
    m_next = nullptr;
    (m_previous ? m_previous->m_next : m_list.m_front) = this;
    m_list.m_back = this;
    ++m_list.m_size;
}

void ConnectionList::Entry::unlink()
{
    if (!m_linked)
        return;
    // Where a neighbour is missing, the entry was at that end, and m_front or m_back is updated
    // instead.
    m_linked = false;
    (m_previous ? m_previous->m_next : m_list.m_front) = m_next;
    (m_next ? m_next->m_previous : m_list.m_back) = m_previous;
    m_previous = nullptr;
    m_next = nullptr;
    --m_list.m_size;
}

void ConnectionList::Entry::moveToBack()
{
    if (!m_linked || m_list.m_back == this)
        return;
    unlink();
    link();
}

HttpConnection* ConnectionList::oldest(const std::function<bool(HttpConnection*)>& takes, int looks) const
{
    // Null can also mean that the looks ran out before a match.
    for (Entry* entry = m_front; entry && looks > 0; entry = entry->m_next, --looks) {
        if (takes(entry->m_connection))
            return entry->m_connection;
    }
    return nullptr;
}

void ConnectionList::visit(const std::function<void(HttpConnection*)>& visitor, int looks) const
{
    // The next pointer is read after the visitor returns, so the visitor must leave this entry
    // alive and in place.
    for (Entry* entry = m_front; entry && looks > 0; entry = entry->m_next, --looks)
        visitor(entry->m_connection);
}

} // namespace corvane::net
