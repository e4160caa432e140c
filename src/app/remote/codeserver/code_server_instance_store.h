#pragma once

#include "code_server_instance.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::remote {

// The state file of the code-server instances: a compact JSON list of the
// instances in the controller's order, each its JSON with, while it runs,
// "processGroupId" and "processStartTime" after it (files of older versions
// have neither, or only the group: such a record cannot prove its process).
class CodeServerInstanceStore final {
public:
    // The URL of an instance the file names without one.
    using UrlOf = std::function<QString(int port, const QString& slug)>;

    struct Restored {
        QList<CodeServerInstance> instances; // all stopped
        // The instances the file listed as running, by key, as it listed
        // them (running, with the process, group and start time it
        // recorded, when it did): their processes may still run (they
        // outlive the app).
        QHash<QString, CodeServerInstance> running;
    };

    explicit CodeServerInstanceStore(QString path);

    // Replaces the file as one step, its folder created. Raises
    // core::AppException when that fails.
    void save(const QList<CodeServerInstance>& instances) const;

    // None when there is no file, or when its content is JSON but no list.
    // An element without a port reads as the default port.
    // The elements before a failure (unreadable file, bad JSON, a member of
    // the wrong kind, an error of urlOf) are kept; the failure is logged.
    std::optional<Restored> restore(const UrlOf& urlOf, int defaultPort) const;

    // The key of an instance: its trimmed id, else the trimmed slug.
    static QString keyOf(const QString& projectId, const QString& slug);

private:
    QString m_path;
};

} // namespace corvane::remote
