#pragma once

#include <QObject>
#include <QString>

namespace corvane::platform {

// The application's version and build number, fixed when it was built.
class PackageInfo final : public QObject {
    Q_OBJECT
public:
    PackageInfo(QString version, QString buildNumber, QObject* parent = nullptr);

    const QString& version() const { return m_version; }
    const QString& buildNumber() const { return m_buildNumber; }

private:
    QString m_version;
    QString m_buildNumber;
};

} // namespace corvane::platform
