/*
 * Turns the state and log of an install task into a German text report, stores it under the
 * support folder and prepares a mail link and a file manager selection for it. writeDebugReport
 * comes first: the path it returns is what buildMailtoUri puts into the mail and what
 * revealInFileManager selects. Report and mail body read the task directly and both pass log
 * messages through safeMessage. The service holds only a process context and a clock, and its
 * methods leave both unchanged.
 */
#include "support_debug_service.h"

#include "debug_report_exception.h"

#include "core/app_exception.h"
#include "core/app_version_info.h"
#include "core/build_settings.h"
#include "core/home_directory.h"
#include "core/log_redaction.h"
#include "workspace/process/child_process.h"
#include "workspace/process/path_operand.h"
#include "workspace/queue/tool_install_task.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSysInfo>

namespace corvane::debug_report {

using workspace::ToolInstallLogEntry;
using workspace::ToolInstallTask;

namespace {

// Counted in UTF-16 units before percent-encoding, so the finished link is longer: one "ü" grows
// to the six characters "%C3%BC".
constexpr qsizetype mailBodyLimit = 1800;
constexpr qsizetype mailLogLines = 20;
// How long "open" may take to select the report file.
constexpr std::chrono::seconds revealTimeLimit(30);
const QString operatingSystem = QStringLiteral("macos");

// Local time in ISO 8601 with milliseconds and no zone designator.
QString isoLocal(const QDateTime& time)
{
    // Other functions cut this text apart: buildDebugReport splits it at "T" and reportFileName at
    // ".", so a new format must keep both marks.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString isoOrDash(const std::optional<QDateTime>& time)
{
    return time ? isoLocal(*time) : QStringLiteral("-");
}

QString osVersion()
{
    return QSysInfo::prettyProductName();
}

// Log messages are the output of install scripts: whatever looks like a
// credential is cut out before it goes into a file or a mail.
QString safeMessage(const ToolInstallLogEntry& entry)
{
    return core::redactSecrets(entry.message());
}

QString toolLine(const ToolInstallTask& task)
{
    return task.label() + QStringLiteral(" (") + task.tool().executable() + QLatin1Char(')');
}

QString withSuffix(const QString& fileName, int number)
{
    QString name = fileName;
    // Counts back the four characters of ".txt", so the name must end with it: "a.txt" with 2
    // becomes "a-2.txt".
    name.insert(name.size() - QStringLiteral(".txt").size(), QLatin1Char('-') + QString::number(number));
    return name;
}

QString encodeComponent(const QString& text)
{
    // Leaves !*'() readable besides the unreserved characters. "&" and "=" inside a value are
    // encoded, so they cannot be taken for the separators that encodeMailtoQuery adds.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

// Every value is a parameter, so nothing dangles while "open" runs.
QCoro::Task<bool> reveal(workspace::ProcessContext context, QStringList arguments)
{
    // Read before the call because the context is moved into it. Arguments are evaluated in no
    // fixed order, so reading the limit there could hit a moved-from context.
    const std::chrono::milliseconds limit = context.probeLimit();
    const std::optional<workspace::ProcessRun> run
        = co_await workspace::tryRunProgram(std::move(context), QStringLiteral("open"), std::move(arguments), limit);
    // No run and a run that did not succeed both give false.
    co_return run && run->succeeded();
}

} // namespace

SupportDebugService::SupportDebugService(QObject* parent)
    : SupportDebugService(workspace::ProcessContext(core::SystemPaths::system(), {}, revealTimeLimit),
        &QDateTime::currentDateTime, parent)
{
}

SupportDebugService::SupportDebugService(workspace::ProcessContext context, Clock clock, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_clock(std::move(clock))
{
}

QString SupportDebugService::writeDebugReport(const ToolInstallTask& task) const
{
    const QString folder = supportDirectoryPath();
    // mkpath also returns true when the folder is already there, so later reports pass this step.
    if (!QDir().mkpath(folder))
        throw DebugReportException(QStringLiteral("Der Support-Ordner %1 konnte nicht angelegt werden.").arg(folder));
    // The name takes its time here, while buildDebugReport reads the clock again for its "Erstellt
    // am" line. The bytes are built once, before the loop, so each attempted name would get the
    // same content.
    const QString fileName = reportFileName(task.tool().executable(), m_clock());
    const QByteArray report = buildDebugReport(task).toUtf8();
    // Never replace an earlier report: a second one in the same second gets
    // the next free number.
    for (int number = 1; number < 1000; ++number) {
        // The first attempt uses the plain name, the later ones "-2" up to "-999".
        const QString path = folder + QLatin1Char('/') + (number == 1 ? fileName : withSuffix(fileName, number));
        QFile file(path);
        // The report holds install logs: readable by the user only.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // A short write counts as a failure. The flush forces buffered bytes out now, so that
            // a full disk is reported here and not lost when the destructor closes the file.
            if (file.write(report) != report.size() || !file.flush())
                throw DebugReportException(QStringLiteral("Die Debug-Datei %1 konnte nicht geschrieben werden (%2).")
                                               .arg(path, file.errorString()));
            return path;
        }
        // NewOnly makes open fail on an existing file. If the file exists, the name is taken and
        // the loop goes on; if not, the folder or its rights are the cause and another number
        // would not help.
        if (!file.exists())
            throw DebugReportException(QStringLiteral("Die Debug-Datei %1 konnte nicht geschrieben werden (%2).")
                                           .arg(path, file.errorString()));
    }
    // Reached only when all 999 names are taken.
    throw DebugReportException(
        QStringLiteral("Die Debug-Datei konnte nicht geschrieben werden: %1 ist voll.").arg(folder));
}

QString SupportDebugService::buildDebugReport(const ToolInstallTask& task) const
{
    QStringList lines {
        QStringLiteral("Corvane – Corvane App Debug-Report"),
        QString(50, QLatin1Char('=')),
        QStringLiteral("Erstellt am: ") + isoLocal(m_clock()),
        QStringLiteral("App-Version: ") + core::AppVersionInfo::versionLabel(),
        QStringLiteral("Betriebssystem: ") + operatingSystem,
        QStringLiteral("OS-Version: ") + osVersion(),
        QStringLiteral("Locale: ") + QLocale::system().name(),
        QString(),
        QStringLiteral("Tool: ") + toolLine(task),
        QStringLiteral("Status: ") + workspace::valueName(task.status()),
        QStringLiteral("Gestartet: ") + isoOrDash(task.startedAt()),
        QStringLiteral("Beendet: ") + isoOrDash(task.finishedAt()),
        QString(),
        QStringLiteral("Installationsprotokoll:"),
        QString(50, QLatin1Char('-')),
    };
    for (const ToolInstallLogEntry& entry : task.log()) {
        // Keeps what follows the "T", so an entry logged at 14:03:07.250 is shown with just that
        // time.
        const QString timeOfDay = isoLocal(entry.time()).section(QLatin1Char('T'), 1);
        lines.append(QLatin1Char('[') + timeOfDay + QStringLiteral("] [") + workspace::valueName(entry.state())
            + QStringLiteral("] ") + safeMessage(entry));
    }
    QString text;
    // The last line gets a line break too, unlike in the mail body, where join puts breaks only
    // between lines.
    for (const QString& line : std::as_const(lines))
        text += line + QLatin1Char('\n');
    return text;
}

QString SupportDebugService::buildMailBody(const QString& debugFilePath, const ToolInstallTask& task) const
{
    QStringList lines {
        QStringLiteral("Hallo Support-Team,"),
        QString(),
        QStringLiteral("bei der Installation von \"") + task.label()
            + QStringLiteral("\" in der Corvane App ist ein Fehler aufgetreten."),
        QString(),
        QStringLiteral("App-Version: ") + core::AppVersionInfo::versionLabel(),
        QStringLiteral("System: ") + operatingSystem + QStringLiteral(" (") + osVersion() + QLatin1Char(')'),
        QStringLiteral("Tool: ") + toolLine(task),
        QString(),
        QStringLiteral("Debug-Datei (bitte als Anhang beifügen):"),
        debugFilePath,
        QString(),
        QStringLiteral("Letzte Log-Zeilen:"),
    };
    const QList<ToolInstallLogEntry>& log = task.log();
    // Starts at the twentieth entry from the end: 50 entries start at index 30, while 5 entries
    // would give -15 and are raised to 0.
    for (qsizetype i = qMax<qsizetype>(0, log.size() - mailLogLines); i < log.size(); ++i)
        lines.append(QStringLiteral("- ") + safeMessage(log.at(i)));
    const QString body = lines.join(QLatin1Char('\n'));
    // The mark adds two characters, so a cut body has 1,802. The log lines stand last and are
    // therefore the first to be lost, before the path of the report.
    if (body.size() > mailBodyLimit)
        return body.left(mailBodyLimit) + QStringLiteral("\n…");
    return body;
}

QUrl SupportDebugService::buildMailtoUri(const QString& debugFilePath, const ToolInstallTask& task) const
{
    const QString address = core::BuildSettings::current().supportEmail().trimmed();
    // Checked before any text is built, so no link without a recipient is returned.
    if (core::BuildSettings::isUnset(address))
        throw core::StateError(QStringLiteral("Required env CORVANE_SUPPORT_EMAIL is not configured."));
    const QString query = encodeMailtoQuery({
        { QStringLiteral("subject"), QStringLiteral("Corvane App: Installation fehlgeschlagen – ") + task.label() },
        { QStringLiteral("body"), buildMailBody(debugFilePath, task) },
    });
    // The query is already percent-encoded. fromEncoded takes it as such, whereas treating it as
    // plain text could encode the "%" signs a second time.
    return QUrl::fromEncoded((QStringLiteral("mailto:") + address + QLatin1Char('?') + query).toUtf8());
}

QCoro::Task<bool> SupportDebugService::revealInFileManager(const QString& path) const
{
    // This is a plain function that hands on the task of reveal. The context is copied into that
    // coroutine's parameter, so the running task does not refer back to this object.
    return reveal(m_context, QStringList { QStringLiteral("-R") } + workspace::PathOperand::arguments(path));
}

QString SupportDebugService::encodeMailtoQuery(const QList<std::pair<QString, QString>>& members)
{
    QStringList encoded;
    for (const auto& [key, value] : members)
        encoded.append(encodeComponent(key) + QLatin1Char('=') + encodeComponent(value));
    return encoded.join(QLatin1Char('&'));
}

QString SupportDebugService::supportDirectoryPath()
{
    return core::homeDirectory() + QStringLiteral("/.config/corvane/support");
}

QString SupportDebugService::reportFileName(const QString& executable, const QDateTime& now)
{
    QString id = executable;
    // Replaces one character by one, so the length stays: "a/b c" becomes "a_b_c". The explicit
    // ranges admit ASCII only, so "ü" turns into "_", and a slash cannot lead out of the support
    // folder.
    for (QChar& c : id) {
        const bool allowed = (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!allowed)
            c = QLatin1Char('_');
    }
    // Colons become "-" and the milliseconds are dropped: "14:03:07.250" ends as "14-03-07". Names
    // are thus only exact to the second, which is why writeDebugReport has to number them.
    const QString stamp = isoLocal(now).replace(QLatin1Char(':'), QLatin1Char('-')).section(QLatin1Char('.'), 0, 0);
    return QStringLiteral("debug-") + id + QLatin1Char('-') + stamp + QStringLiteral(".txt");
}

} // namespace corvane::debug_report

#include "moc_support_debug_service.cpp"
