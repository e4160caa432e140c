#include "file_manager_linux.h"

#include "workspace/process/foreground_launch.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace corvane::workspace {

LinuxFileManager::LinuxFileManager(ProcessContext context, BusSource bus, std::chrono::milliseconds foregroundWait)
    : m_context(std::move(context))
    , m_bus(std::move(bus))
    , m_foregroundWait(foregroundWait)
{
}

QCoro::Task<bool> LinuxFileManager::showFolder(QString folder) const
{
    const bool shown = co_await callFileManager(QStringLiteral("ShowFolders"), folder);
    if (shown)
        co_return true;
    co_return co_await xdgOpen(folder);
}

QCoro::Task<bool> LinuxFileManager::showFile(QString file) const
{
    const bool shown = co_await callFileManager(QStringLiteral("ShowItems"), file);
    if (shown)
        co_return true;
    // xdg-open would open the file in its app: its folder instead.
    co_return co_await xdgOpen(QFileInfo(file).absolutePath());
}

QCoro::Task<bool> LinuxFileManager::callFileManager(QString method, QString path) const
{
    const QDBusConnection bus = m_bus ? m_bus() : QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, method);
    const QStringList uris { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) };
    // The second argument is the startup notification id: none.
    call.setArguments({ uris, QString() });
    QDBusPendingCall pending = bus.asyncCall(call, static_cast<int>(m_context.probeLimit().count()));
    const QDBusMessage reply = co_await pending;
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

// xdg-open may wait for the file manager it started (the generic desktop
// does): it runs on in the foreground like any window's program.
QCoro::Task<bool> LinuxFileManager::xdgOpen(QString path) const
{
    const QString xdgOpen = m_context.findOnSearchPath(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        co_return false;
    const QStringList arguments { path };
    co_return co_await launchInForeground(m_context, xdgOpen, arguments, QString(), m_foregroundWait);
}

} // namespace corvane::workspace
