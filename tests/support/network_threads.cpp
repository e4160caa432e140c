#include "network_threads.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace corvane::testing {

namespace {

const QString tasksFolder = QStringLiteral("/proc/self/task/");

} // namespace

QSet<qint64> networkThreads()
{
    // The system keeps the first 15 bytes of the name Qt gives the thread,
    // "QNetworkAccessManager thread".
    QSet<qint64> threads;
    for (const QString& task : QDir(tasksFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasksFolder + task + QStringLiteral("/comm"));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "QNetworkAccessM")
            threads.insert(task.toLongLong());
    }
    return threads;
}

bool waitForThreadsToEnd(const QSet<qint64>& threads, std::chrono::milliseconds limit)
{
    // A thread that Qt has waited for can be on its way out of the system
    // for a moment longer.
    const QDeadlineTimer deadline(limit);
    const auto anyLeft = [&threads] {
        for (const qint64 thread : threads) {
            if (QFileInfo::exists(tasksFolder + QString::number(thread)))
                return true;
        }
        return false;
    };
    while (anyLeft()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace corvane::testing
