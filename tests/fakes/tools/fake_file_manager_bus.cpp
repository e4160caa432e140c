/*
 * Takes the file manager's well-known name on the session bus and exports its slots as D-Bus
 * methods, appending each call to m_calls. Calls arrive through Qt's event loop, so a test must
 * let it run before looking at calls().
 */
#include "fake_file_manager_bus.h"

namespace corvane::testing {

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString connectionName = QStringLiteral("corvane-fake-file-manager");

} // namespace

FakeFileManagerBus::FakeFileManagerBus()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    // Each step runs only if the one before succeeded, so m_registered means that both name and
    // object are in place.
    m_registered = m_connection.isConnected() && m_connection.registerService(fileManagerService)
        && m_connection.registerObject(fileManagerPath, this, QDBusConnection::ExportAllSlots);
}

FakeFileManagerBus::~FakeFileManagerBus()
{
    if (m_registered) {
        m_connection.unregisterObject(fileManagerPath);
        m_connection.unregisterService(fileManagerService);
    }
    // m_connection still refers to the connection here; it closes once that last reference goes.
    QDBusConnection::disconnectFromBus(connectionName);
}

// The slot's name is the D-Bus method name, so its spelling is part of the interface. The startup
// id is not recorded.
void FakeFileManagerBus::ShowFolders(const QStringList& uris, const QString&)
{
    m_calls.append({ QStringLiteral("ShowFolders"), uris });
}

void FakeFileManagerBus::ShowItems(const QStringList& uris, const QString&)
{
    m_calls.append({ QStringLiteral("ShowItems"), uris });
}

void FakeFileManagerBus::ShowItemProperties(const QStringList& uris, const QString&)
{
    m_calls.append({ QStringLiteral("ShowItemProperties"), uris });
}

} // namespace corvane::testing

#include "moc_fake_file_manager_bus.cpp"
