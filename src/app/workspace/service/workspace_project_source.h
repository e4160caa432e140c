#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane::workspace {

// What a snapshot load takes of one of the signed-in user's projects of the
// selected organization, as the session read it from the backend.
struct WorkspaceProjectSource {
    QString id;
    QString name;
    QString slug;
    QString description;
    QString gitlabGroupPath;
    std::optional<QString> accessLevel;
    QDateTime createdAt;
};

} // namespace corvane::workspace
