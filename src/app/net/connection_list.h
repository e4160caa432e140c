#pragma once

#include <QtGlobal>

#include <functional>

namespace corvane::net {

class HttpConnection;

// Connections of a server in one state, in the order they came into it, the
// first at the front: the ones waiting for their next request (at the
// connection cap the one idle longest makes room for a newcomer), the
// newcomers with no whole request head yet, in the order of their accept
// (there the first makes room), the ones whose request is on its way in
// (there the slowest makes room), or the ones whose answers wait unsent
// (there, in the order of their last progress out, the one stalled
// longest). A connection links itself in when it enters the state,
// and out when it leaves it or ends; the list allocates nothing.
class ConnectionList final {
public:
    // The place of one connection in the list; it leaves the list when it
    // goes.
    class Entry final {
    public:
        Entry(ConnectionList& list, HttpConnection* connection);
        ~Entry();
        Q_DISABLE_COPY_MOVE(Entry)

        bool isLinked() const { return m_linked; }
        // At the back, unless linked already (its place stays then).
        void link();
        void unlink();
        // At the back, when linked.
        void moveToBack();

    private:
        friend class ConnectionList;
        ConnectionList& m_list;
        HttpConnection* m_connection;
        Entry* m_previous = nullptr;
        Entry* m_next = nullptr;
        bool m_linked = false;
    };

    ConnectionList() = default;
    Q_DISABLE_COPY_MOVE(ConnectionList)

    // The first connection from the front that the test takes, looking at
    // no more than `looks` of them; null when none.
    HttpConnection* oldest(const std::function<bool(HttpConnection*)>& takes, int looks) const;
    // The connection at the front; null when the list is empty.
    HttpConnection* first() const { return m_front ? m_front->m_connection : nullptr; }
    int size() const { return m_size; }
    // Shows the connections from the front to the visitor, no more than
    // `looks` of them.
    void visit(const std::function<void(HttpConnection*)>& visitor, int looks) const;

private:
    Entry* m_front = nullptr;
    Entry* m_back = nullptr;
    int m_size = 0;
};

// The requests of a server that wait for a place for their handler, each in
// the queue of its kind in the order they began to wait: the server's own
// routes and proxied ones apart, so that a place proxied requests may not
// take (the reserve) goes to the first own request however many proxied ones
// wait before it. Turns order the two queues' requests among each other.
struct PlaceQueue {
    ConnectionList own;
    ConnectionList proxied;
    quint64 nextTurn = 0;
};

} // namespace corvane::net
