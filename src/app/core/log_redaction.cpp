#include "log_redaction.h"

#include <QRegularExpression>

namespace corvane::core {

namespace {

const QString kRedacted = QStringLiteral("[redacted]");

// A member value: up to the next quote, separator or blank.
const QString kMemberValue = QStringLiteral(R"([^"'&\s,;}]+)");

} // namespace

QString redactSecrets(const QString& text)
{
    // A credential after its scheme holds a digit or a symbol, so that
    // "Basic authentication" stays as it is.
    static const QRegularExpression credentials(
        QStringLiteral(R"(\b(Bearer|Basic)\s+(?=[A-Za-z]*[0-9._~+/=-])[A-Za-z0-9._~+/=-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jwt(QStringLiteral(R"(\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)"));
    // Token members as whole names (so "Unicode: ok" stays), with "=" or ":"
    // and an optional quote around the name.
    static const QRegularExpression tokenMember(
        QStringLiteral(R"(((?<![A-Za-z0-9_])["']?)"
                       R"((?:access_token|refresh_token|id_token|id_token_hint|token|code_verifier|client_secret|)"
                       R"(password|bootstrapToken|accessToken|refreshToken|idToken|agentToken|private[-_]token)"
                       R"()["']?\s*[=:]\s*["']?))")
            + kMemberValue,
        QRegularExpression::CaseInsensitiveOption);
    // An authorization code where it travels: a query or form member.
    static const QRegularExpression codeMember(QStringLiteral(R"(((?:^|[?&])code=))") + kMemberValue);
    static const QRegularExpression userInfo(
        QStringLiteral(R"((\b[a-z][a-z0-9+.-]*://)[^/?#\s@]+@)"), QRegularExpression::CaseInsensitiveOption);

    QString result = text;
    result.replace(credentials, QStringLiteral("\\1 ") + kRedacted);
    result.replace(jwt, kRedacted);
    result.replace(tokenMember, QStringLiteral("\\1") + kRedacted);
    result.replace(codeMember, QStringLiteral("\\1") + kRedacted);
    result.replace(userInfo, QStringLiteral("\\1") + kRedacted + QStringLiteral("@"));
    return result;
}

} // namespace corvane::core
