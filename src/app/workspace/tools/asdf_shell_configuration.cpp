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

// The part of the line before its comment.
QString startupLineCommandPart(const QString& line)
{
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\v')
            || c == QLatin1Char('\f');
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('#') && (i == 0 || blank(line.at(i - 1))))
            return line.left(i);
    }
    return line;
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
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const QString command = startupLineCommandPart(line);
        for (const QString& marker : markers) {
            if (!marker.startsWith(QLatin1Char('#'))) {
                if (command.contains(marker))
                    return true;
                continue;
            }
            // A block's marker line, followed by the block's first line.
            const bool blockFollows
                = i + 1 < lines.size() && !startupLineCommandPart(lines.at(i + 1)).trimmed().isEmpty();
            if (line.trimmed().startsWith(marker) && blockFollows)
                return true;
        }
    }
    return false;
}

} // namespace corvane::workspace
