#include "log_redaction.h"

#include <QRegularExpression>

namespace corvane::core {

namespace {

const QString kRedacted = QStringLiteral("[redacted]");

} // namespace

QString redactSecrets(const QString& text)
{
    static const QRegularExpression bearer(
        QStringLiteral(R"((Bearer|Basic)\s+[A-Za-z0-9._~+/=-]+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jwt(QStringLiteral(R"(\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)"));
    static const QRegularExpression member(
        QStringLiteral(R"(((?:access_token|refresh_token|id_token|id_token_hint|token|code|code_verifier|)"
                       R"(password|bootstrapToken|accessToken|refreshToken|idToken|agentToken|private[-_]token)"
                       R"()["']?\s*[=:]\s*["']?)[^"'&\s,;}]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userInfo(
        QStringLiteral(R"((\b[a-z][a-z0-9+.-]*://[^/\s:@]+):[^/\s@]+@)"), QRegularExpression::CaseInsensitiveOption);

    QString result = text;
    result.replace(bearer, QStringLiteral("\\1 ") + kRedacted);
    result.replace(jwt, kRedacted);
    result.replace(member, QStringLiteral("\\1") + kRedacted);
    result.replace(userInfo, QStringLiteral("\\1:") + kRedacted + QStringLiteral("@"));
    return result;
}

} // namespace corvane::core
