/*
 * On each timer tick, reads what was appended since the last read and feeds it to the line
 * splitter, which calls back per finished line.
 */
#include "log_follower.h"

#include <utility>

namespace corvane::workspace {

LogFollower::LogFollower(const QString& path, LineCallback onLine, std::chrono::milliseconds interval)
    : m_file(path)
    , m_lines([onLine = std::move(onLine)](const QString& line) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && onLine)
            onLine(trimmed);
    })
{
    m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_timer.setInterval(interval);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { readAvailable(); });
    m_timer.start();
}

LogFollower::~LogFollower() = default;

void LogFollower::readAvailable()
{
    // The log may not exist yet at construction, so each tick tries again.
    if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    // A file that grows under us: read what is there now.
    m_lines.feed(m_file.readAll());
}

void LogFollower::finish()
{
    m_timer.stop();
    // Picks up output written since the last tick, before the splitter gives out its unfinished
    // line.
    readAvailable();
    m_lines.finish();
    m_file.close();
}

} // namespace corvane::workspace
