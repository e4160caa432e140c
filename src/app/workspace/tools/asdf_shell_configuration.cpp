#include "asdf_shell_configuration.h"

namespace corvane::workspace {

namespace {

// The shell's file name in lower case: the last part after "/" (a "\" reads
// as "/").
QString shellBasename(const std::optional<QString>& shell)
{
    QString path = shell.value_or(QString()).trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toLower();
}

QStringList relativeStartupFiles(AsdfManagedShell shell)
{
    switch (shell) {
    case AsdfManagedShell::bash:
        return { QStringLiteral(".bash_profile"), QStringLiteral(".bashrc") };
    case AsdfManagedShell::zsh:
        return { QStringLiteral(".zshrc") };
    case AsdfManagedShell::fish:
        return { QStringLiteral(".config/fish/config.fish") };
    case AsdfManagedShell::powershell:
        return { QStringLiteral(".config/powershell/profile.ps1") };
    case AsdfManagedShell::posix:
        return { QStringLiteral(".profile") };
    }
    return {};
}

} // namespace

AsdfManagedShell detectAsdfManagedShell(const std::optional<QString>& shell)
{
    const QString name = shellBasename(shell);
    if (name.contains(QLatin1String("zsh")))
        return AsdfManagedShell::zsh;
    if (name.contains(QLatin1String("fish")))
        return AsdfManagedShell::fish;
    if (name.contains(QLatin1String("pwsh")) || name.contains(QLatin1String("powershell")))
        return AsdfManagedShell::powershell;
    if (name.contains(QLatin1String("bash")) || name.isEmpty())
        return AsdfManagedShell::bash;
    return AsdfManagedShell::posix;
}

QStringList asdfShellRcAbsolutePaths(const QString& home, AsdfManagedShell shell)
{
    const QString base = home.endsWith(QLatin1Char('/')) ? home.chopped(1) : home;
    QStringList paths;
    for (const QString& relative : relativeStartupFiles(shell))
        paths.append(base + QLatin1Char('/') + relative);
    return paths;
}

const QStringList& asdfShimsPathMarkers()
{
    static const QStringList markers = {
        QStringLiteral("# asdf shims (Corvane)"),
        QStringLiteral("${ASDF_DATA_DIR:-$HOME/.asdf}/shims"),
        QStringLiteral(".asdf/shims"),
        QStringLiteral("$ASDF_DATA_DIR/shims"),
    };
    return markers;
}

bool asdfShimsPathIsConfigured(const QString& text)
{
    return shellStartupTextHasEntry(text, asdfShimsPathMarkers());
}

bool shellStartupTextHasEntry(const QString& text, const QStringList& markers)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const bool comment = line.trimmed().startsWith(QLatin1Char('#'));
        for (const QString& marker : markers) {
            if ((!comment || marker.startsWith(QLatin1Char('#'))) && line.contains(marker))
                return true;
        }
    }
    return false;
}

} // namespace corvane::workspace
