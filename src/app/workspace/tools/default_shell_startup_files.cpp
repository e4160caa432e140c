/*
 * Finds the start-up files of the default shell and runs a caller's test over the text of each.
 * The SHELL value of the lookup's context picks the shell, and the shell together with the home
 * folder picks the paths. Nothing is cached, so a changed file counts at the next call.
 */
#include "default_shell_startup_files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace corvane::workspace {

DefaultShellStartupFiles::DefaultShellStartupFiles(const ExecutableLookup& lookup)
    : m_lookup(lookup)
{
}

AsdfManagedShell DefaultShellStartupFiles::shell() const
{
    return detectAsdfManagedShell(m_lookup.context().environmentValue(QStringLiteral("SHELL")));
}

QStringList DefaultShellStartupFiles::paths() const
{
    return asdfShellRcAbsolutePaths(m_lookup.homeDirectory(), shell());
}

bool DefaultShellStartupFiles::allHold(
    const std::function<bool(const QString& text, AsdfManagedShell shell, bool interactiveOnly)>& test) const
{
    const AsdfManagedShell kind = shell();
    const QStringList files = paths();
    for (const QString& path : files) {
        QFile file(path);
        const QString name = QFileInfo(path).fileName();
        // Decided by the file name alone: ".bashrc" gives true, ".bash_profile" gives false.
        const bool interactiveOnly = name == QLatin1String(".bashrc") || name == QLatin1String(".zshrc");
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // A byte order mark stays in the text, as the shell reads it: part
        // of the first word.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        const QString text = decoder.decode(file.readAll());
        if (!test(text, kind, interactiveOnly))
            return false;
    }
    // An empty list never entered the loop, so without this check it would pass as if each file
    // had met the test.
    return !files.isEmpty();
}

} // namespace corvane::workspace
