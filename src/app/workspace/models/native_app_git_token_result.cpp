/*
 * Turns a JSON answer into a value holding a name, an action and an optional token. A member of
 * the wrong kind ends the read by an exception before any result exists.
 */
#include "native_app_git_token_result.h"

#include "core/json_reader.h"

#include <utility>

namespace corvane::workspace {

NativeAppGitTokenResult::NativeAppGitTokenResult(QString patName, QString action, std::optional<QString> token)
    : m_patName(std::move(patName))
    , m_action(std::move(action))
    , m_token(std::move(token))
{
}

NativeAppGitTokenResult NativeAppGitTokenResult::fromJson(const QJsonObject& json)
{
    const core::JsonReader reader(json);
    QString patName = reader.string(QStringLiteral("patName"));
    reader.optionalBool(QStringLiteral("patExists")); // checked for its kind, not kept
    QString action = reader.string(QStringLiteral("action"), QStringLiteral("unchanged"));
    // The token stays optional, so a caller can tell an answer without one from an answer with
    // one.
    return NativeAppGitTokenResult(
        std::move(patName), std::move(action), reader.optionalString(QStringLiteral("token")));
}

} // namespace corvane::workspace
