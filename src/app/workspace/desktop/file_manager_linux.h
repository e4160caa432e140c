#pragma once

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <functional>

namespace corvane::workspace {

// The desktop's file manager on Linux: the freedesktop.org FileManager1
// service on the session bus (Nautilus, Dolphin, Nemo, Thunar and others
// offer it) shows a folder or a file selected; without it, xdg-open opens
// the folder (for a file, its folder).
class LinuxFileManager final {
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/FileManager1");

    static constexpr std::chrono::milliseconds defaultForegroundWait = std::chrono::seconds(5);

    // Gives the session bus to ask, at the first call (not at start-up:
    // connecting can start a bus); none: the session bus. Tests hand in
    // their own.
    using BusSource = std::function<QDBusConnection()>;

    LinuxFileManager(
        ProcessContext context, BusSource bus, std::chrono::milliseconds foregroundWait = defaultForegroundWait);

    QCoro::Task<bool> showFolder(QString folder) const;
    QCoro::Task<bool> showFile(QString file) const;

private:
    // True when the service answered the call.
    QCoro::Task<bool> callFileManager(QString method, QString path) const;
    QCoro::Task<bool> xdgOpen(QString path) const;

    ProcessContext m_context;
    BusSource m_bus;
    std::chrono::milliseconds m_foregroundWait;
};

} // namespace corvane::workspace
