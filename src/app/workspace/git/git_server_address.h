#pragma once

#include <QString>
#include <QUrl>

namespace corvane::workspace {

// How the app addresses the Git server from its web origin. Host and port
// go together: a server on a port of its own is cloned from, and its
// credential kept for, that port (Git's credential "host" holds it too).
// The app clones over https whatever scheme the web origin names, and keeps
// the credential for https alone.
class GitServerAddress final {
public:
    // The scheme the app clones over and keeps the credential for.
    static inline const QString scheme = QStringLiteral("https");

    // host, or host:port when the origin names a port; "" without a host.
    static QString hostOf(const QString& webOrigin);
    // The same for a parsed URL.
    static QString authority(const QUrl& url);
    // The URL the app clones the server's repositories below and keeps the
    // credential for: the scheme above with the origin's host and port
    // ("https://git.example.test:8443"). Git's "credential.<url>.*" keys
    // take it for every repository path. "" without a host.
    static QString serverUrl(const QString& webOrigin);

    // The host a remote address names, in any of Git's forms
    // ("https://user@host:8443/g/r.git", "ssh://git@host/g/r", the scp-like
    // "git@host:g/r.git"), lower case; "" for a local path.
    static QString remoteHost(const QString& remoteUrl);
    // The remote address names the Git server of the web origin: the same
    // host, whatever the form or user. Over http or https the port counts as
    // well (another port of the host is another server); an ssh remote of
    // the server has a port of its own.
    static bool namesServer(const QString& remoteUrl, const QString& webOrigin);
};

} // namespace corvane::workspace
