/*
 * Asks GitLab whether a token is still valid and turns the answer into a status with a German
 * message. The token's own record is asked first because it can name the expiry; if that does not
 * answer with 200, the user record decides on validity alone. Problems during the check become a
 * status that says the check failed, while a failure to load the GitLab configuration goes to the
 * caller. The inspection for the GitLab CLI reuses the same check and rewords its result.
 */
#include "git_token_inspector.h"

#include "core/delete_later.h"
#include "core/json_reader.h"
#include "core/signal_wait.h"
#include "workspace/backend/gitlab_public_config_loader.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <optional>
#include <stdexcept>

namespace corvane::workspace {

namespace {

const QString checkFailed = QStringLiteral("GitLab konnte nicht geprüft werden: ");

// Where the token may go: https, or http to this computer only.
bool mayCarryToken(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

std::optional<QDateTime> parseExpiry(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid()) {
        // A date without a time stands for the start of that day in local time, so the token
        // counts as expired once that day has begun.
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (date.isValid())
            time = date.startOfDay();
    }
    // Text that is no date is treated like a missing expiry: the token is still reported as valid,
    // only without a remaining time.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString plural(qint64 count, const QString& one, const QString& many)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

} // namespace

GitTokenInspector::GitTokenInspector(GitlabPublicConfigLoader& gitlabConfig, std::chrono::milliseconds timeLimit)
    : m_gitlabConfig(gitlabConfig)
    , m_timeLimit(timeLimit)
{
}

QString GitTokenInspector::remainingValidityLabel(const QDateTime& expiry, const QDateTime& now)
{
    const qint64 left = now.msecsTo(expiry);
    if (left < 0)
        return QStringLiteral("abgelaufen");
    constexpr qint64 minute = 60 * 1000;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    // Whole units are rounded down and only the largest is shown: 47 hours left give "1 Tag", 90
    // minutes give "1 Stunde".
    if (left >= day)
        return plural(left / day, QStringLiteral("Tag"), QStringLiteral("Tage"));
    if (left >= hour)
        return plural(left / hour, QStringLiteral("Stunde"), QStringLiteral("Stunden"));
    // The lower bound keeps the last moments from reading as zero: 30 seconds left divide to 0 and
    // are shown as "1 Minute". So is an expiry that is exactly now, since only a negative rest
    // counts as expired.
    return plural(qBound(qint64(1), left / minute, qint64(59)), QStringLiteral("Minute"), QStringLiteral("Minuten"));
}

QCoro::Task<GitTokenInspector::Answer> GitTokenInspector::get(QString url, QString token)
{
    QNetworkRequest request { QUrl(url) };
    request.setRawHeader("PRIVATE-TOKEN", token.toUtf8());
    // Redirects are not followed, so the token header goes to the requested address and no
    // further. A redirect comes back with its own status, which the caller treats as not 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(m_timeLimit.count()));
    const core::DeleteLaterPointer<QNetworkReply> reply(m_network.get(request));
    co_await core::waitForReplyEnd(reply.get());
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP status no server answered, for example after a refused connection or a
    // timeout, and that is raised as an error. An answer such as 401 has a status and is returned
    // for the caller to judge.
    if (answer.status == 0)
        throw std::runtime_error(reply->errorString().toStdString());
    answer.body = reply->readAll();
    co_return answer;
}

QCoro::Task<GitConnectionStatus> GitTokenInspector::inspectGitToken(QString token, QString missingTokenMessage)
{
    const GitlabPublicConfig config = co_await m_gitlabConfig.ensureLoaded();
    const QString origin = config.webOrigin();
    const QString trimmed = token.trimmed();
    // A blank token is settled before a request is made, with the message the caller chose for
    // this case.
    if (trimmed.isEmpty())
        co_return GitConnectionStatus({ origin, false, false, missingTokenMessage, std::nullopt });

    QString failure;
    try {
        const QString base = config.apiBaseUrl().trimmed();
        const QUrl baseUrl(base);
        if (!baseUrl.isValid() || baseUrl.host().isEmpty())
            throw std::runtime_error("Die GitLab-API-Adresse fehlt.");
        // This check has to come before the first request, because each request carries the token
        // in a header.
        if (!mayCarryToken(baseUrl))
            throw std::runtime_error("Die GitLab-API-Adresse ist nicht verschlüsselt (https), der Token wird dort "
                                     "nicht hingeschickt.");

        const Answer self = co_await get(base + QStringLiteral("/personal_access_tokens/self"), trimmed);
        if (self.status == 200) {
            const QJsonDocument document = QJsonDocument::fromJson(self.body);
            if (!document.isObject())
                throw std::runtime_error("Die Antwort ist kein JSON-Objekt.");
            const std::optional<QDateTime> expiry
                = parseExpiry(core::JsonReader(document.object()).optionalString(QStringLiteral("expires_at")));
            const QString message = expiry
                ? QStringLiteral("Der GitLab Token ist noch %1 gültig.").arg(remainingValidityLabel(*expiry))
                : QStringLiteral("Der GitLab Token ist gültig.");
            co_return GitConnectionStatus({ origin, true, true, message, expiry });
        }
        // This is reached for every status other than 200 above. A 200 here shows that the token
        // works, but the answer is not searched for an expiry.
        const Answer user = co_await get(base + QStringLiteral("/user"), trimmed);
        if (user.status == 200)
            co_return GitConnectionStatus({ origin, true, true,
                QStringLiteral("Der GitLab Token ist gültig. Ein Ablaufdatum wurde nicht übermittelt."),
                std::nullopt });
        co_return GitConnectionStatus({ origin, true, false,
            QStringLiteral("Der GitLab Token aus deinem Account ist ungültig oder abgelaufen."), std::nullopt });
    } catch (const std::exception& error) {
        // The messages thrown above are UTF-8, and so is the network error text converted with
        // toStdString, so umlauts survive the way through what().
        failure = QString::fromUtf8(error.what());
    }
    // A failed check still says that a token is present but not valid; only the message tells it
    // apart from a token GitLab turned down.
    co_return GitConnectionStatus({ origin, true, false, checkFailed + failure, std::nullopt });
}

QCoro::Task<GitlabCliConnectionStatus> GitTokenInspector::inspectGitlabCliConnection(QString token)
{
    co_await m_gitlabConfig.ensureLoaded();
    const GitConnectionStatus status = co_await inspectGitToken(
        std::move(token), QStringLiteral("Auf diesem Rechner ist noch kein GitLab Token hinterlegt."));
    // The three outcomes are a valid token, a token that is invalid or could not be checked, and
    // no token. Only the first gets a text of its own; the other two pass on the message of the
    // check.
    if (status.hasToken() && status.valid())
        co_return GitlabCliConnectionStatus({ true, true, true,
            QStringLiteral("Der GitLab Token ist gültig und kann für Git sowie den Projekt-Clone verwendet werden."),
            status.expiresAt() });
    if (status.hasToken())
        co_return GitlabCliConnectionStatus({ true, false, false, status.message(), status.expiresAt() });
    co_return GitlabCliConnectionStatus({ false, false, false, status.message(), std::nullopt });
}

} // namespace corvane::workspace
