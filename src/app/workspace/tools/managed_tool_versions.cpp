/*
 * Lists the versions of a tool by asking the version manager that its status names. read() picks
 * the command from the metadata and hands its plain text output to the parser for that manager;
 * the asdf route goes by plugin name instead. The parsers turn absent output into an empty list,
 * so a caller cannot tell a command without output from a manager without versions.
 */
#include "managed_tool_versions.h"

#include "asdf_commands.h"

#include "workspace/process/command_runner.h"

#include <QRegularExpression>

namespace corvane::workspace {

ManagedToolVersions::ManagedToolVersions(const CommandRunner& runner, const AsdfCommands& asdf)
    : m_runner(runner)
    , m_asdf(asdf)
{
}

QCoro::Task<QStringList> ManagedToolVersions::load(DeveloperToolStatus tool) const
{
    // The await has to stay inside the try block, since an exception from read() surfaces when its
    // task is awaited. Any failure ends as an empty list.
    try {
        co_return co_await read(std::move(tool));
    } catch (...) {
        co_return QStringList();
    }
}

QCoro::Task<QStringList> ManagedToolVersions::read(DeveloperToolStatus tool) const
{
    // A status without a manager entry counts as asdf, and a name that matches none of the
    // branches below takes the asdf route too.
    const QString manager = tool.metadata().value(QStringLiteral("manager"), QStringLiteral("asdf"));
    if (manager == QLatin1String("fvm"))
        co_return parseFvmList(
            co_await m_runner.runCommand(QStringLiteral("fvm"), QStringList(QStringLiteral("list"))));
    if (manager == QLatin1String("hvm"))
        co_return parseHvmStatus(
            co_await m_runner.runCommand(QStringLiteral("hvm"), QStringList(QStringLiteral("status"))));
    if (manager == QLatin1String("nvm"))
        co_return parseNvmList(
            co_await m_runner.runCommand(QStringLiteral("nvm"), QStringList(QStringLiteral("list"))));
    const QString plugin = tool.metadata().value(QStringLiteral("pluginName"));
    if (plugin.isEmpty())
        co_return QStringList();
    co_return co_await m_asdf.loadAsdfPluginVersions(plugin);
}

QStringList ManagedToolVersions::parseFvmList(const std::optional<QString>& output)
{
    QStringList versions;
    if (!output)
        return versions;
    for (const QString& rawLine : output->split(QLatin1Char('\n'))) {
        QString line = rawLine.trimmed();
        if (line.isEmpty() || line.contains(QLatin1String("cache"), Qt::CaseInsensitive))
            continue;
        // The marker is removed wherever it stands, and the line is trimmed again for the digit
        // test: "● 3.19.0" becomes "3.19.0", while "stable" is dropped.
        line.remove(QStringLiteral("●"));
        line = line.trimmed();
        if (!line.isEmpty() && line.at(0).isDigit())
            versions.append(line);
    }
    return versions;
}

QStringList ManagedToolVersions::parseHvmStatus(const std::optional<QString>& output)
{
    QStringList versions;
    if (!output)
        return versions;
    const QStringList lines = output->split(QLatin1Char('\n'));
    // Stays -1 when the heading is not found; no line is then taken for a version.
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1String("Cached versions of the Hugo executable"))) {
            start = i + 1;
            break;
        }
    }
    if (start < 0)
        return versions;
    for (qsizetype i = start; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // Blank lines between the heading and the first version are skipped; one after a version
        // ends the list.
        if (line.isEmpty()) {
            if (!versions.isEmpty())
                break;
            continue;
        }
        if (line.startsWith(QLatin1String("Cache ")))
            break;
        // The size check keeps at(1) in range for a lone "v". Kept entries retain their "v",
        // unlike those of parseNvmList().
        if (line.size() > 1 && line.at(0) == QLatin1Char('v') && line.at(1).isDigit())
            versions.append(line);
    }
    return versions;
}

QStringList ManagedToolVersions::parseNvmList(const std::optional<QString>& output)
{
    QStringList versions;
    if (!output)
        return versions;
    // Tested on the first word only, so an alias line such as "default -> 20.11.1" is left out
    // although it holds a version.
    static const QRegularExpression versionWord(QStringLiteral("^\\(?v?\\d+\\.\\d+"));
    for (QString line : output->split(QLatin1Char('\n'))) {
        // Without the asterisk the version becomes the first word: "* 20.11.1 (Currently using)"
        // passes the test and ends as "20.11.1".
        line.remove(QLatin1Char('*'));
        line = line.trimmed();
        if (line.isEmpty() || !versionWord.match(line.section(QLatin1Char(' '), 0, 0)).hasMatch())
            continue;
        if (const std::optional<QString> version = normalizeNodeVersionString(line))
            versions.append(*version);
    }
    return versions;
}

std::optional<QString> ManagedToolVersions::normalizeNodeVersionString(const QString& text)
{
    const QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString lower = line.toLower();
    if (line.isEmpty() || lower.contains(QLatin1String("no current version")) || lower == QLatin1String("unknown"))
        return std::nullopt;
    // Takes the first match anywhere in the line, with two or three parts: "v20.11.1" gives
    // "20.11.1", "18.2" stays as it is, and "20" gives none.
    static const QRegularExpression version(QStringLiteral("v?\\d+\\.\\d+(?:\\.\\d+)?"));
    const QRegularExpressionMatch match = version.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0).remove(QLatin1Char('v'));
}

} // namespace corvane::workspace
