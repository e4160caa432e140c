/*
 * Sorts out what a path names, then hands the work to the one desktop shell the object holds.
 * Blank paths end in false without reaching the shell, except in the folder chooser, which passes
 * its arguments on untouched. Revealing reuses the folder opening for folders and parents.
 */
#include "native_platform_shell.h"

#include "l10n/app_localizations.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace corvane::workspace {

NativePlatformShell::NativePlatformShell(ProcessContext context, FolderDialog folderDialog)
    : m_desktop(DesktopShell::create(std::move(context), std::move(folderDialog)))
{
}

NativePlatformShell::NativePlatformShell(std::shared_ptr<DesktopShell> desktop)
    : m_desktop(std::move(desktop))
{
}

QCoro::Task<bool> NativePlatformShell::revealPathInFileManager(QString path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    const QFileInfo info(trimmed);
    // Both type tests follow links, so a link to a folder is opened as a folder.
    if (info.isFile())
        co_return co_await m_desktop->showFileInFileManager(trimmed);
    if (info.isDir())
        co_return co_await openPathInFileManager(trimmed);
    // For a missing /a/b/c.txt this gives /a/b; no higher level is tried, so without /a/b the
    // answer is false.
    const QString parent = info.absolutePath();
    if (QFileInfo(parent).isDir())
        co_return co_await openPathInFileManager(parent);
    co_return false;
}

QCoro::Task<bool> NativePlatformShell::openPathInFileManager(QString path, bool createDirectoryIfMissing)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    // mkpath also creates missing parents; without the flag a missing folder still goes on to the
    // shell.
    if (createDirectoryIfMissing && !QFileInfo(trimmed).isDir() && !QDir().mkpath(trimmed))
        co_return false;
    co_return co_await m_desktop->openFolderInFileManager(trimmed);
}

QCoro::Task<bool> NativePlatformShell::openPathInTerminal(QString path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    co_return co_await m_desktop->openTerminal(trimmed);
}

QCoro::Task<std::optional<QString>> NativePlatformShell::pickDirectory(QString initialPath, QString prompt)
{
    co_return co_await m_desktop->pickDirectory(std::move(initialPath), std::move(prompt));
}

QCoro::Task<bool> NativePlatformShell::isCloudSyncedPath(QString path)
{
    if (path.trimmed().isEmpty())
        co_return false;
    // Only the blank test trims; the shell gets the path as given, outer spaces included.
    co_return co_await m_desktop->isCloudSyncedPath(std::move(path));
}

QString NativePlatformShell::copyPathLabel(const l10n::AppLocalizations& localizations)
{
    return localizations.local_shell_copy_path();
}

} // namespace corvane::workspace
