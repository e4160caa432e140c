#include "asdf_shell_configuration.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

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
    if (shell == AsdfManagedShell::bash) {
        for (const char* login : { ".bash_profile", ".bash_login", ".profile" }) {
            const QString path = base + QLatin1Char('/') + QLatin1String(login);
            if (QFileInfo::exists(path)) {
                paths.first() = path;
                break;
            }
        }
    }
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

bool asdfShimsPathIsConfigured(const QString& text, AsdfManagedShell shell)
{
    return shellStartupTextHasEntry(text, asdfShimsPathMarkers(), shell);
}

namespace {

// Fish's and PowerShell's rule: a marker in the part of a line before its
// comment, or a block's marker line followed by a line that runs.
bool startupTextHasMarker(const QString& text, const QStringList& markers)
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
            const bool blockFollows
                = i + 1 < lines.size() && !startupLineCommandPart(lines.at(i + 1)).trimmed().isEmpty();
            if (line.trimmed().startsWith(marker) && blockFollows)
                return true;
        }
    }
    return false;
}

// The rule of bash, zsh and sh: an assignment to PATH that surely runs.
bool startupTextAssignsPath(const QString& text, const QStringList& markers)
{
    static const QRegularExpression separators(QStringLiteral("[ \\t\\r\\v\\f;]+"));
    static const QStringList opening = { QStringLiteral("if"), QStringLiteral("case"), QStringLiteral("for"),
        QStringLiteral("while"), QStringLiteral("until"), QStringLiteral("select"), QStringLiteral("{") };
    static const QStringList closing
        = { QStringLiteral("fi"), QStringLiteral("esac"), QStringLiteral("done"), QStringLiteral("}") };
    int depth = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString command = startupLineCommandPart(line).trimmed();
        const QStringList words = command.split(separators, Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        // What follows a return or exit of the file itself never runs.
        if (depth == 0 && (words.first() == QLatin1String("return") || words.first() == QLatin1String("exit")))
            return false;
        int change = 0;
        bool block = false;
        for (const QString& word : words) {
            if (opening.contains(word)) {
                ++change;
                block = true;
            } else if (closing.contains(word)) {
                --change;
                block = true;
            }
        }
        const bool assignsPath = words.first().startsWith(QLatin1String("PATH="))
            || (words.first() == QLatin1String("export") && words.value(1).startsWith(QLatin1String("PATH=")));
        if (depth == 0 && !block && assignsPath) {
            for (const QString& marker : markers) {
                if (!marker.startsWith(QLatin1Char('#')) && command.contains(marker))
                    return true;
            }
        }
        depth = std::max(0, depth + change);
    }
    return false;
}

} // namespace

bool shellStartupTextHasEntry(const QString& text, const QStringList& markers, AsdfManagedShell shell)
{
    const bool folderMarkers = std::any_of(markers.cbegin(), markers.cend(),
        [](const QString& marker) { return !marker.startsWith(QLatin1Char('#')); });
    if (shell == AsdfManagedShell::fish || shell == AsdfManagedShell::powershell || !folderMarkers)
        return startupTextHasMarker(text, markers);
    return startupTextAssignsPath(text, markers);
}

} // namespace corvane::workspace
