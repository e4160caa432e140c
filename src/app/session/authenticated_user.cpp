#include "authenticated_user.h"

#include "json_format_error.h"

namespace corvane::session {

AuthenticatedUser AuthenticatedUser::fromJson(const QJsonObject& json)
{
    // Checked for their kind, not kept.
    json::requiredText(json, QStringLiteral("id"));
    json::requiredText(json, QStringLiteral("username"));
    for (const char* key :
        { "gitlabTokenGitPreview", "gitAccessTokenPreview", "gitlabUsername", "gitlabTokenGit", "gitAccessToken" })
        json::optionalText(json, QLatin1String(key));
    json::optionalBool(json, QStringLiteral("hasGitlabTokenGit"));
    json::optionalBool(json, QStringLiteral("hasGitAccessToken"));

    AuthenticatedUser user;
    user.email = json::requiredText(json, QStringLiteral("email"));
    user.name = json::requiredText(json, QStringLiteral("name"));
    user.avatarUrl = json::optionalText(json, QStringLiteral("avatar_url"));
    if (!user.avatarUrl)
        user.avatarUrl = json::optionalText(json, QStringLiteral("avatarUrl"));
    return user;
}

} // namespace corvane::session
