#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane::workspace {

// The plain-text credential file that earlier versions wrote in Git's store
// format: one "https://user:password@host" line per credential, user and
// password percent-encoded. It is only read, to move its credential into
// the secure store.
class LegacyGitCredentials final {
public:
    struct Credential {
        QString username;
        QString token;
    };

    // The first line for the host (host[:port]) whose user info has a
    // password; blank lines, other hosts, lines that are no URL and user
    // infos without anything after the ":" are passed over.
    static std::optional<Credential> find(const QByteArray& fileContents, const QString& host);
};

} // namespace corvane::workspace
