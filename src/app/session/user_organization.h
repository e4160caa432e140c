#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane::session {

// One of the signed-in user's organizations (GET "/my/organizations").
struct UserOrganization {
    QString id;
    QString name;
    QString slug;
    QString role; // as the backend names it, such as "admin" or "developer"
    qint64 projectCount = 0;
    std::optional<QString> logoUrl;

    // Raises core::JsonFormatError when a member is missing or of the wrong kind.
    static UserOrganization fromJson(const QJsonObject& json);

    friend bool operator==(const UserOrganization&, const UserOrganization&) = default;
};

} // namespace corvane::session
