#include "system_measures.h"

#include <QFile>
#include <QList>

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

qint64 unreadBytesAt(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    qint64 unread = 0;
    const QByteArray listening = "0A";
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "sl local_address rem_address st tx_queue:rx_queue ..."
        if (fields.size() < 5 || fields.at(3) == listening)
            continue;
        bool isNumber = false;
        const uint localPort = fields.at(1).split(':').value(1).toUInt(&isNumber, 16);
        if (isNumber && localPort == port)
            unread += fields.at(4).split(':').value(1).toLongLong(nullptr, 16);
    }
    return unread;
}

} // namespace corvane::testing
