// Linux: the process's files in /proc.

#include "process_identity.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace corvane::workspace {

namespace {

std::optional<QByteArray> procFile(qint64 processId, const char* name)
{
    if (processId <= 0)
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/%2").arg(processId).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::optional<qint64> processStartTime(qint64 processId)
{
    // "pid (name) state ppid ...": the name may hold blanks and
    // parentheses, so the fields are counted after its last ")". The start
    // time is the 22nd field; the state, the 3rd, comes first there.
    const std::optional<QByteArray> stat = procFile(processId, "stat");
    if (!stat)
        return std::nullopt;
    const qsizetype nameEnd = stat->lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat->mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype startTimeField = 22 - 3;
    if (fields.size() <= startTimeField)
        return std::nullopt;
    bool number = false;
    const qint64 ticks = fields.at(startTimeField).toLongLong(&number);
    if (!number)
        return std::nullopt;
    return ticks;
}

std::optional<QStringList> processArguments(qint64 processId)
{
    // The arguments, each ended by a NUL byte. A process that is gone (a
    // zombie included) shows none.
    const std::optional<QByteArray> commandLine = procFile(processId, "cmdline");
    if (!commandLine || commandLine->isEmpty())
        return std::nullopt;
    QByteArray text = *commandLine;
    if (text.endsWith('\0'))
        text.chop(1);
    QStringList arguments;
    const QList<QByteArray> parts = text.split('\0');
    for (const QByteArray& part : parts)
        arguments.append(QFile::decodeName(part));
    return arguments;
}

} // namespace corvane::workspace
