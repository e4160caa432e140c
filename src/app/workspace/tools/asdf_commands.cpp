/*
 * Puts questions to asdf and turns its text output into lists and sets. Commands pass through
 * runAsdfCommand, which tries the resolved program first and a bash script second. The parsers
 * accept a missing output, so a failed command and an empty answer both end as an empty result.
 * Plug-in names have a third source, the folders on disk, used when the command yields no name.
 */
#include "asdf_commands.h"

#include "core/app_exception.h"
#include "core/shell_quote.h"
#include "workspace/process/child_process.h"
#include "workspace/process/process_output.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace corvane::workspace {

namespace {

std::optional<QString> outputOf(const std::optional<ProcessRun>& run)
{
    // A run that did not start and one that failed look the same to callers; error output is not
    // passed on.
    if (!run || !run->succeeded())
        return std::nullopt;
    return decodeProcessOutput(run->standardOutput);
}

} // namespace

AsdfCommands::AsdfCommands(const ExecutableLookup& lookup, HomebrewShell homebrew)
    : m_lookup(lookup)
    , m_preamble(std::move(homebrew))
{
}

QString AsdfCommands::dataDirectory() const
{
    const QString configured = m_lookup.context().environmentValue(QStringLiteral("ASDF_DATA_DIR")).value_or(QString());
    if (!configured.isEmpty())
        return configured;
    return ExecutableLookup::joinAll({ m_lookup.homeDirectory(), QStringLiteral(".asdf") });
}

QProcessEnvironment AsdfCommands::processEnvironment(const QString& asdfPath) const
{
    const ProcessContext& context = m_lookup.context();
    QProcessEnvironment environment = context.environment();
    const QString data = dataDirectory();
    const QString home = m_lookup.homeDirectory();
    // Earlier entries win in PATH: the shims come first, the inherited PATH last, so that other
    // programs are still found.
    QStringList path = {
        data + QStringLiteral("/shims"),
        data + QStringLiteral("/bin"),
        QFileInfo(asdfPath).path(),
        context.path(QStringLiteral("/opt/homebrew/opt/asdf/libexec/bin")),
        context.path(QStringLiteral("/usr/local/opt/asdf/libexec/bin")),
        context.path(QStringLiteral("/home/linuxbrew/.linuxbrew/opt/asdf/libexec/bin")),
        ExecutableLookup::joinAll({ home, QStringLiteral(".linuxbrew/opt/asdf/libexec/bin") }),
    };
    path << m_lookup.unixBrewBinDirectories() << environment.value(QStringLiteral("PATH"));
    // Set even when the folder is only the default, so that the child process works on the same
    // folder whose shims lead its PATH.
    environment.insert(QStringLiteral("ASDF_DATA_DIR"), data);
    environment.insert(QStringLiteral("PATH"), path.join(QLatin1Char(':')));
    return environment;
}

QCoro::Task<std::optional<QString>> AsdfCommands::runAsdfCommand(QStringList arguments) const
{
    std::optional<QString> output = co_await runDirect(arguments);
    // Only a missing output leads to the shell; an empty one is already an answer. The first run
    // gets a copy of the arguments because this one still needs them.
    if (!output)
        output = co_await runViaLoginShell(std::move(arguments));
    co_return output;
}

QCoro::Task<std::optional<QString>> AsdfCommands::runDirect(QStringList arguments) const
{
    const std::optional<QString> asdf = co_await m_lookup.resolveExecutable(QStringLiteral("asdf"));
    if (!asdf)
        co_return std::nullopt;
    const ProcessContext& base = m_lookup.context();
    // Same paths and limit as the app's context, but with the asdf environment, which is computed
    // once and captured by value. The context lives in this coroutine until the awaited run has
    // ended.
    const ProcessContext context(
        base.paths(), [environment = processEnvironment(*asdf)] { return environment; }, base.probeLimit());
    const std::optional<ProcessRun> run
        = co_await tryRunProgram(context, *asdf, std::move(arguments), base.probeLimit());
    co_return outputOf(run);
}

QCoro::Task<std::optional<QString>> AsdfCommands::runViaLoginShell(QStringList arguments) const
{
    QStringList words;
    for (const QString& argument : std::as_const(arguments))
        words.append(core::shellQuote(argument));
    // The explicit exit makes a missing asdf a failed run, which outputOf turns into none. asdf
    // stands last so that its exit status becomes the script's, and the output of the check is
    // discarded to keep it out of the answer.
    const QString script = m_preamble.script(AsdfPreamble::MissingAsdf::leaveMissing)
        + QStringLiteral("\ncommand -v asdf >/dev/null 2>&1 || exit 1\nasdf ") + words.join(QLatin1Char(' '))
        + QLatin1Char('\n');
    const ProcessContext& context = m_lookup.context();
    const std::optional<ProcessRun> run = co_await tryRunProgram(context, context.path(QStringLiteral("/bin/bash")),
        (QStringList() << QStringLiteral("-c") << script), context.probeLimit());
    co_return outputOf(run);
}

QCoro::Task<QStringList> AsdfCommands::loadAsdfPluginVersions(QString plugin) const
{
    const std::optional<QString> output = co_await runAsdfCommand((QStringList() << QStringLiteral("list") << plugin));
    co_return parseAsdfPluginVersions(output);
}

QStringList AsdfCommands::parseAsdfPluginVersions(const std::optional<QString>& output)
{
    QStringList versions;
    if (!output || output->trimmed().isEmpty())
        return versions;
    for (QString line : output->split(QLatin1Char('\n'))) {
        // asdf marks the current version with an asterisk: " *20.11.0" becomes "20.11.0".
        line.remove(QLatin1Char('*'));
        line = line.trimmed();
        if (!line.isEmpty())
            versions.append(line);
    }
    return versions;
}

QCoro::Task<QSet<QString>> AsdfCommands::loadInstalledAsdfPluginNames() const
{
    const std::optional<QString> output
        = co_await runAsdfCommand((QStringList() << QStringLiteral("plugin") << QStringLiteral("list")));
    QSet<QString> names = parseAsdfPluginNames(output);
    // Also taken when asdf ran well but listed nothing, so the exception for an unreadable folder
    // can follow a successful command.
    if (names.isEmpty())
        names = loadInstalledPluginNamesFromDisk();
    co_return names;
}

QSet<QString> AsdfCommands::parseAsdfPluginNames(const std::optional<QString>& output)
{
    QSet<QString> names;
    if (!output || output->trimmed().isEmpty())
        return names;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    for (const QString& line : output->split(QLatin1Char('\n'))) {
        // Trimming comes first, as a leading blank would make the first field empty. "nodejs
        // extra" gives "nodejs".
        const QString name = line.trimmed().section(whiteSpace, 0, 0);
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

// The home folder's plug-ins, not ASDF_DATA_DIR's: asdf's default place.
QSet<QString> AsdfCommands::loadInstalledPluginNamesFromDisk() const
{
    const QString folder = ExecutableLookup::joinAll({ m_lookup.homeDirectory(), QStringLiteral(".asdf/plugins") });
    const QFileInfo info(folder);
    if (!info.exists())
        return {};
    const QDir dir(folder);
    // Listing an unreadable folder would just give no entries, which would pass for having no
    // plug-ins; hence these tests and the exception.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        throw core::AppException(QStringLiteral("Der asdf-Plugin-Ordner %1 kann nicht gelesen werden.").arg(folder));
    QSet<QString> names;
    // QDir::System brings in links whose target is missing. Links count as plug-ins wherever they
    // lead, while plain files and hidden entries do not.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if ((entry.isSymLink() || entry.isDir()) && !entry.fileName().isEmpty())
            names.insert(entry.fileName());
    }
    return names;
}

} // namespace corvane::workspace
