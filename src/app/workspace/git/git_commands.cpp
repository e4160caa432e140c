/*
 * Runs git as a child process from coroutines, mostly for reading and writing configuration. Every
 * call that starts git goes through run(), which applies the shared time limit and turns a
 * time-out into an exception. Writes to a file pass through runConfigWrite(), which raises on a
 * failing exit code as well, while the reads turn such a failure into an empty or missing result.
 */
#include "git_commands.h"

#include "workspace/process/executable_lookup.h"
#include "workspace/process/process_exception.h"
#include "workspace/process/process_output.h"

#include <utility>

namespace corvane::workspace {

GitCommands::GitCommands(const ExecutableLookup& lookup, std::chrono::milliseconds timeLimit)
    : m_lookup(lookup)
    , m_timeLimit(timeLimit)
{
}

QCoro::Task<std::optional<QString>> GitCommands::resolveGit() const
{
    co_return co_await m_lookup.resolveExecutable(QStringLiteral("git"));
}

QCoro::Task<ProcessRun> GitCommands::run(QString git, QStringList arguments, std::optional<QByteArray> input) const
{
    // Only the input is moved; git and the arguments are copied because the exception below still
    // names them.
    ProcessRun result = co_await runChildProcess(m_lookup.context(), git, arguments, m_timeLimit, std::move(input));
    // A non-zero exit code is no error here: the result goes back as it is, and each caller must
    // check succeeded() itself.
    if (result.timedOut)
        throw ProcessException(git, arguments, QStringLiteral("Git hat nicht rechtzeitig geantwortet."), -1);
    co_return result;
}

QCoro::Task<> GitCommands::runConfigWrite(QString git, QStringList arguments, QString key) const
{
    const ProcessRun result = co_await run(git, arguments);
    if (result.succeeded())
        co_return;
    QString message = decodeProcessOutput(result.standardError);
    if (message.isEmpty())
        message = QStringLiteral("Git-Konfiguration für %1 konnte nicht gesetzt werden.").arg(key);
    throw ProcessException(git, arguments, message, result.exitCode);
}

QCoro::Task<> GitCommands::setFileValue(QString git, QString file, QString key, QString value) const
{
    // Without --add or --replace-all git overwrites a single value and fails when the key already
    // has several, which then surfaces as the exception.
    const QStringList arguments { QStringLiteral("config"), QStringLiteral("--file"), file, key, value };
    co_await runConfigWrite(git, arguments, key);
}

QCoro::Task<> GitCommands::addFileValue(QString git, QString file, QString key, QString value) const
{
    const QStringList arguments { QStringLiteral("config"), QStringLiteral("--file"), file, QStringLiteral("--add"),
        key, value };
    co_await runConfigWrite(git, arguments, key);
}

QCoro::Task<QString> GitCommands::fileValue(QString git, QString file, QString key) const
{
    const QStringList arguments { QStringLiteral("config"), QStringLiteral("--file"), file, key };
    const ProcessRun result = co_await run(git, arguments);
    // A key that is set to nothing and a key that is missing both end as an empty string, so
    // callers cannot tell them apart.
    if (!result.succeeded())
        co_return QString();
    co_return decodeProcessOutput(result.standardOutput);
}

QCoro::Task<> GitCommands::setFileCredentialHelper(QString git, QString file, QString helper) const
{
    const QString key = QStringLiteral("credential.helper");
    // --replace-all collapses however many helpers the file holds into one empty entry: "store"
    // and "cache" become "". The new helper must be added second, since the reset would wipe it.
    // These are two separate writes, so a failure of the second leaves the file with the empty
    // entry alone.
    const QStringList reset { QStringLiteral("config"), QStringLiteral("--file"), file, QStringLiteral("--replace-all"),
        key, QString() };
    co_await runConfigWrite(git, reset, key);
    co_await addFileValue(git, file, key, helper);
}

QCoro::Task<QStringList> GitCommands::fileValues(QString git, QString file, QString key) const
{
    const QStringList arguments { QStringLiteral("config"), QStringLiteral("--file"), file, QStringLiteral("--get-all"),
        key };
    const ProcessRun result = co_await run(git, arguments);
    co_return result.succeeded() ? configValueLines(result.standardOutput) : QStringList();
}

QCoro::Task<QStringList> GitCommands::globalValues(QString git, QString key) const
{
    const QStringList arguments { QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--get-all"),
        key };
    const ProcessRun result = co_await run(git, arguments);
    co_return result.succeeded() ? configValueLines(result.standardOutput) : QStringList();
}

QCoro::Task<> GitCommands::unsetGlobalValue(QString git, QString key, QString value) const
{
    // --fixed-value makes git compare the value literally; otherwise it would be read as a regular
    // expression, and a "." in a path would match any character.
    const QStringList arguments { QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--fixed-value"),
        QStringLiteral("--unset-all"), key, value };
    // A failing exit code, such as for an absent entry, is dropped, but a time-out still raises
    // from run().
    co_await run(git, arguments);
}

QCoro::Task<std::optional<QString>> GitCommands::configRefusal(QString git, QByteArray text) const
{
    const QStringList arguments { QStringLiteral("config"), QStringLiteral("--no-includes"), QStringLiteral("--file"),
        QStringLiteral("-"), QStringLiteral("--list") };
    const ProcessRun result = co_await run(git, arguments, std::move(text));
    if (result.succeeded())
        co_return std::nullopt;
    QString message = decodeProcessOutput(result.standardError);
    if (message.isEmpty())
        message = QStringLiteral("git config --list endete mit %1.").arg(result.exitCode);
    co_return message;
}

QCoro::Task<std::optional<QByteArrayList>> GitCommands::configKeys(QString git, QByteArray text) const
{
    const QStringList arguments { QStringLiteral("config"), QStringLiteral("--no-includes"), QStringLiteral("--file"),
        QStringLiteral("-"), QStringLiteral("--list"), QStringLiteral("--name-only"), QStringLiteral("-z") };
    const ProcessRun result = co_await run(git, arguments, std::move(text));
    if (!result.succeeded())
        co_return std::nullopt;
    // Each name ends with a NUL.
    QByteArrayList keys = result.standardOutput.split('\0');
    // The split leaves an empty piece after the last NUL: "a\0b\0" gives "a", "b" and "". Empty
    // output still gives one empty piece, so there is always one to remove.
    keys.removeLast();
    co_return keys;
}

QStringList GitCommands::configValueLines(const QByteArray& output)
{
    // Only the final empty piece goes, so empty values survive: "a\n\nb\n" gives "a", "" and "b",
    // a lone "\n" gives one empty value, and no output gives none.
    QStringList values = QString::fromUtf8(output).split(QLatin1Char('\n'));
    // git ends the last value with a line break too.
    if (!values.isEmpty() && values.constLast().isEmpty())
        values.removeLast();
    for (QString& value : values) {
        if (value.endsWith(QLatin1Char('\r')))
            value.chop(1);
    }
    return values;
}

} // namespace corvane::workspace
