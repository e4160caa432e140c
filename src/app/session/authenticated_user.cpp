/*
 * Turns the JSON object of a signed-in user into an AuthenticatedUser. All members go through one
 * core::JsonReader, and those that are not kept are read before the user is built, so a malformed
 * one fails the whole object.
 */
#include "authenticated_user.h"

#include "core/json_format_error.h"
#include "core/json_reader.h"

namespace corvane::session {

AuthenticatedUser AuthenticatedUser::fromJson(const QJsonObject& json)
{
    const core::JsonReader reader(json);
    // Checked for their kind, not kept.
    reader.requiredString(QStringLiteral("id"));
    reader.requiredString(QStringLiteral("username"));
    for (const char* key :
        { "gitlabTokenGitPreview", "gitAccessTokenPreview", "gitlabUsername", "gitlabTokenGit", "gitAccessToken" })
        reader.optionalString(QLatin1String(key));
    reader.optionalBool(QStringLiteral("hasGitlabTokenGit"));
    reader.optionalBool(QStringLiteral("hasGitAccessToken"));

    AuthenticatedUser user;
    user.email = reader.requiredString(QStringLiteral("email"));
    user.name = reader.requiredString(QStringLiteral("name"));
    user.avatarUrl = reader.optionalString(QStringLiteral("avatar_url"));
    // "avatar_url" wins; "avatarUrl" is looked at only when the first spelling gave none.
    if (!user.avatarUrl)
        user.avatarUrl = reader.optionalString(QStringLiteral("avatarUrl"));
    return user;
}

} // namespace corvane::session
