#pragma once

#include <QtGlobal>

#include <functional>

namespace corvane::net {

class HttpConnection;

// The connections of a server that wait for a request (kept alive after an
// answer, or not yet sent anything), the one that fell idle first at the
// front. At the connection cap the server closes such a connection to make
// room for a newcomer. A connection links itself in when it falls idle, and
// out when a request begins or it ends; the list allocates nothing.
class IdleConnections final {
public:
    // The place of one connection in the list; it leaves the list when it
    // goes.
    class Entry final {
    public:
        Entry(IdleConnections& list, HttpConnection* connection);
        ~Entry();
        Q_DISABLE_COPY_MOVE(Entry)

        bool isLinked() const { return m_linked; }
        // At the back, unless linked already (its place stays then).
        void link();
        void unlink();

    private:
        friend class IdleConnections;
        IdleConnections& m_list;
        HttpConnection* m_connection;
        Entry* m_previous = nullptr;
        Entry* m_next = nullptr;
        bool m_linked = false;
    };

    IdleConnections() = default;
    Q_DISABLE_COPY_MOVE(IdleConnections)

    // The first connection from the front that the test takes, looking at
    // no more than `looks` of them; null when none.
    HttpConnection* oldest(const std::function<bool(HttpConnection*)>& takes, int looks) const;

private:
    Entry* m_front = nullptr;
    Entry* m_back = nullptr;
};

} // namespace corvane::net
