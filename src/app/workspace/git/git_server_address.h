#pragma once

#include <QString>
#include <QUrl>

namespace corvane::workspace {

// How the app addresses the Git server from its web origin. Host and port
// go together: a server on a port of its own is cloned from, and its
// credential kept for, that port (Git's credential "host" holds it too).
class GitServerAddress final {
public:
    // host, or host:port when the origin names a port; "" without a host.
    static QString hostOf(const QString& webOrigin);
    // The same for a parsed URL.
    static QString authority(const QUrl& url);
};

} // namespace corvane::workspace
