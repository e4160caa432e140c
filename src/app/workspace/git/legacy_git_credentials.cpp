#include "legacy_git_credentials.h"

#include "git_server_address.h"

#include <QUrl>

namespace corvane::workspace {

std::optional<LegacyGitCredentials::Credential> LegacyGitCredentials::find(
    const QByteArray& fileContents, const QString& host)
{
    for (const QByteArray& rawLine : fileContents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty())
            continue;
        const QUrl url(line, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || GitServerAddress::authority(url) != host)
            continue;
        const QString userInfo = url.userInfo(QUrl::FullyEncoded);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        if (userInfo.isEmpty() || colon < 0 || colon >= userInfo.size() - 1)
            continue;
        const QString token = QUrl::fromPercentEncoding(userInfo.mid(colon + 1).toUtf8()).trimmed();
        if (token.isEmpty())
            continue;
        return Credential { QUrl::fromPercentEncoding(userInfo.left(colon).toUtf8()), token };
    }
    return std::nullopt;
}

} // namespace corvane::workspace
