#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace corvane::testing {

// The desktop's file manager as the session bus offers it
// (org.freedesktop.FileManager1), on a connection of its own: the app's
// calls go through the bus daemon to it. Tests run inside their own bus
// (dbus-run-session). Records every call.
class FakeFileManagerBus final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    struct Call {
        QString method;
        QStringList uris;
    };

    FakeFileManagerBus();
    ~FakeFileManagerBus() override;

    // Whether the bus took the name (false without a session bus).
    bool isRegistered() const { return m_registered; }
    const QList<Call>& calls() const { return m_calls; }

public Q_SLOTS:
    void ShowFolders(const QStringList& uris, const QString& startupId);
    void ShowItems(const QStringList& uris, const QString& startupId);
    void ShowItemProperties(const QStringList& uris, const QString& startupId);

private:
    QDBusConnection m_connection;
    bool m_registered = false;
    QList<Call> m_calls;
};

} // namespace corvane::testing
