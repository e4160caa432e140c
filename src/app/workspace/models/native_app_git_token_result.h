#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane::workspace {

// The backend's answer to the request for this computer's Git access token.
class NativeAppGitTokenResult final {
public:
    NativeAppGitTokenResult() = default;
    NativeAppGitTokenResult(QString patName, QString action, std::optional<QString> token);

    const QString& patName() const { return m_patName; }
    const QString& action() const { return m_action; }
    // Present only when the backend hands a token out.
    const std::optional<QString>& token() const { return m_token; }

    // Values are taken untrimmed; "action" defaults to "unchanged". Raises
    // core::JsonFormatError for a member of the wrong kind.
    static NativeAppGitTokenResult fromJson(const QJsonObject& json);

private:
    QString m_patName;
    QString m_action;
    std::optional<QString> m_token;
};

} // namespace corvane::workspace
