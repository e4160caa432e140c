#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane::session {

// The signed-in user, as GET "/auth/me" gives it.
struct AuthenticatedUser {
    QString email;
    QString name;
    std::optional<QString> avatarUrl;

    // Raises core::JsonFormatError when a member is missing or of the wrong kind.
    static AuthenticatedUser fromJson(const QJsonObject& json);

    friend bool operator==(const AuthenticatedUser&, const AuthenticatedUser&) = default;
};

} // namespace corvane::session
