#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

namespace corvane::core {

// A small client of the error-tracking service's event submission: one error
// event per capture, sent as an envelope to the project's endpoint named by
// the DSN. Sending never fails towards the caller.
class CrashReportClient final : public QObject {
    Q_OBJECT
public:
    struct Dsn {
        QUrl envelopeUrl;
        QString publicKey;
    };
    // "scheme://publicKey@host[:port][/path]/projectId"; none when malformed.
    static std::optional<Dsn> parseDsn(const QString& dsn);

    struct Event {
        QString errorType;
        QString errorValue;
        QString stackTrace;
        QString hint; // becomes the extra value "qb_hint" when not empty
    };

    CrashReportClient(Dsn dsn, QString release, QObject* parent = nullptr);

    void capture(const Event& event);

    // The envelope body of an event; public so its shape can be checked.
    QByteArray envelope(const Event& event) const;

private:
    Dsn m_dsn;
    QString m_release;
    QNetworkAccessManager* m_network;
};

} // namespace corvane::core
