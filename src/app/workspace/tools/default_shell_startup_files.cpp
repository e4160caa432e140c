#include "default_shell_startup_files.h"

#include "asdf_shell_configuration.h"

#include <QFile>

namespace corvane::workspace {

DefaultShellStartupFiles::DefaultShellStartupFiles(const ExecutableLookup& lookup)
    : m_lookup(lookup)
{
}

QStringList DefaultShellStartupFiles::paths() const
{
    const AsdfManagedShell shell = detectAsdfManagedShell(m_lookup.context().environmentValue(QStringLiteral("SHELL")));
    return asdfShellRcAbsolutePaths(m_lookup.homeDirectory(), shell);
}

bool DefaultShellStartupFiles::anyHolds(const std::function<bool(const QString& text)>& test) const
{
    for (const QString& path : paths()) {
        QFile file(path);
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            continue;
        if (test(QString::fromUtf8(file.readAll())))
            return true;
    }
    return false;
}

} // namespace corvane::workspace
