#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::session {

// One project of the selected organization
// (GET "/my/organizations/<id>/projects").
struct UserProject {
    QString id;
    QString name;
    QString slug;
    QString description;
    QString gitlabGroupPath;
    std::optional<QString> accessLevel;
    // In UTC when the backend's text names a zone or offset, else local time;
    // the epoch (local time) when absent or unreadable.
    QDateTime createdAt;
    std::optional<QString> iconUrl;

    // Raises core::JsonFormatError when a member is missing or of the wrong kind.
    static UserProject fromJson(const QJsonObject& json);

    // Equal lists hold projects that agree in everything but the icon URL,
    // with creation times of the same instant and the same form.
    static bool listsEqual(const QList<UserProject>& a, const QList<UserProject>& b);
};

} // namespace corvane::session
