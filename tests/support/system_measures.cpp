#include "system_measures.h"

#include <QFile>
#include <QList>

#include <algorithm>

#include <unistd.h>

namespace corvane::testing {

qint64 residentBytes(qint64 pid, QByteArrayView field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field) && line.mid(field.size()).startsWith(':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

void resetResidentPeak(qint64 pid)
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 processorTimeMs(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) state ppid ...": utime and stime are the 14th and 15th
    // fields, the 12th and 13th after the name (which may hold spaces).
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
    if (fields.size() < 13)
        return -1;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / std::max(ticks, 1L);
}

namespace {

// The sum of one of the queues of a local port's connections in the
// system's table: the bytes sent and not acknowledged, or received and not
// read.
qint64 queuedAt(quint16 port, bool sent)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    qint64 queued = 0;
    const QByteArray listening = "0A";
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "sl local_address rem_address st tx_queue:rx_queue ..."
        if (fields.size() < 5 || fields.at(3) == listening)
            continue;
        bool isNumber = false;
        const uint localPort = fields.at(1).split(':').value(1).toUInt(&isNumber, 16);
        if (isNumber && localPort == port)
            queued += fields.at(4).split(':').value(sent ? 0 : 1).toLongLong(nullptr, 16);
    }
    return queued;
}

} // namespace

qint64 unreadBytesAt(quint16 port)
{
    return queuedAt(port, false);
}

qint64 unacknowledgedBytesFrom(quint16 port)
{
    return queuedAt(port, true);
}

} // namespace corvane::testing
