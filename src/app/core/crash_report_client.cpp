/*
 * Turns an error event into an envelope and posts it without waiting for the result. A DSN text
 * goes through parseDsn() first, since the constructor takes only the parsed form. capture() then
 * gets the body from envelope(), where the error value and the hint pass through redactSecrets().
 */
#include "crash_report_client.h"

#include "log_redaction.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

namespace corvane::core {

namespace {

constexpr int kSendTimeoutMs = 10'000;

QJsonArray framesFrom(const QString& stackTrace)
{
    // The service lists frames from the outermost call inwards.
    QJsonArray frames;
    const QStringList lines = stackTrace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Walks the lines backwards: a trace of "inner", "middle", "outer" is sent as outer, middle,
    // inner.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        frames.append(QJsonObject { { QStringLiteral("function"), it->trimmed() } });
    return frames;
}

} // namespace

std::optional<CrashReportClient::Dsn> CrashReportClient::parseDsn(const QString& dsn)
{
    // Strict mode refuses malformed text instead of repairing it.
    const QUrl url(dsn.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.userName().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    QString path = url.path();
    // Without this, a trailing slash would leave the project id empty.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // For "/team/42" the slash is at 5, so the id is "42" and the endpoint path
    // "/team/api/42/envelope/". For "/42" it is at 0 and nothing precedes "/api". An empty path
    // gives -1 and an empty id, which is refused.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString projectId = path.mid(slash + 1);
    if (projectId.isEmpty())
        return std::nullopt;
    QUrl endpoint;
    endpoint.setScheme(scheme);
    endpoint.setHost(url.host());
    // A DSN without a port gives -1, which leaves the endpoint's port unset too.
    endpoint.setPort(url.port());
    endpoint.setPath(path.left(slash) + QStringLiteral("/api/") + projectId + QStringLiteral("/envelope/"));
    return Dsn { endpoint, url.userName() };
}

// The network manager is a child of the client, so destroying the client also ends posts still
// under way.
CrashReportClient::CrashReportClient(Dsn dsn, QString release, QObject* parent)
    : QObject(parent)
    , m_dsn(std::move(dsn))
    , m_release(std::move(release))
    , m_network(new QNetworkAccessManager(this))
{
}

QByteArray CrashReportClient::envelope(const Event& event) const
{
    // Id128 writes 32 hex digits without braces or dashes. The envelope header and the payload
    // must carry the same id.
    const QString eventId = QUuid::createUuid().toString(QUuid::Id128);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);

    QJsonObject exception {
        { QStringLiteral("type"), event.errorType },
        { QStringLiteral("value"), redactSecrets(event.errorValue) },
    };
    if (!event.stackTrace.isEmpty())
        exception.insert(
            QStringLiteral("stacktrace"), QJsonObject { { QStringLiteral("frames"), framesFrom(event.stackTrace) } });

    QJsonObject payload {
        { QStringLiteral("event_id"), eventId },
        { QStringLiteral("timestamp"), now },
        { QStringLiteral("platform"), QStringLiteral("native") },
        { QStringLiteral("level"), QStringLiteral("error") },
        { QStringLiteral("logger"), QStringLiteral("LocalClient") },
        { QStringLiteral("release"), m_release },
        { QStringLiteral("exception"), QJsonObject { { QStringLiteral("values"), QJsonArray { exception } } } },
    };
    if (!event.hint.isEmpty())
        payload.insert(
            QStringLiteral("extra"), QJsonObject { { QStringLiteral("qb_hint"), redactSecrets(event.hint) } });

    const QByteArray header
        = QJsonDocument(QJsonObject { { QStringLiteral("event_id"), eventId }, { QStringLiteral("sent_at"), now } })
              .toJson(QJsonDocument::Compact);
    const QByteArray body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    // The length counts bytes of the UTF-8 body, not characters, so the body is serialised first.
    // Compact JSON contains no raw line breaks, which keeps the newlines between the parts
    // unambiguous.
    const QByteArray itemHeader = QJsonDocument(
        QJsonObject { { QStringLiteral("type"), QStringLiteral("event") },
            { QStringLiteral("length"),
                body.size() } }).toJson(QJsonDocument::Compact);
    return header + '\n' + itemHeader + '\n' + body + '\n';
}

void CrashReportClient::capture(const Event& event)
{
    QNetworkRequest request(m_dsn.envelopeUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-sentry-envelope"));
    request.setRawHeader("X-Sentry-Auth",
        "Sentry sentry_version=7, sentry_client=corvane-app/1.0, sentry_key=" + m_dsn.publicKey.toUtf8());
    // A stalled transfer is aborted after this time; that also emits finished, so the reply is
    // still freed.
    request.setTransferTimeout(kSendTimeoutMs);
    QNetworkReply* reply = m_network->post(request, envelope(event));
    // Whatever the answer, it is dropped.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace corvane::core

#include "moc_crash_report_client.cpp"
