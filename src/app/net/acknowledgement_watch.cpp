#include "acknowledgement_watch.h"

#include <algorithm>

namespace corvane::net {

namespace {

// The longest an entry may be looked at late.
constexpr qint64 mostLateMs = 64;

qint64 latenessFor(qint64 inMs)
{
    return std::min(inMs / 4, mostLateMs);
}

} // namespace

AcknowledgementWatch::Entry::Entry(AcknowledgementWatch& watch, std::function<void()> due)
    : m_watch(watch)
    , m_due(std::move(due))
{
}

AcknowledgementWatch::Entry::~Entry()
{
    cancel();
    if (m_watch.m_batch)
        std::replace(m_watch.m_batch->begin(), m_watch.m_batch->end(), this, static_cast<Entry*>(nullptr));
}

void AcknowledgementWatch::Entry::schedule(qint64 inMs)
{
    if (m_scheduled)
        return;
    inMs = std::max<qint64>(inMs, 0);
    m_dueMs = m_watch.m_clock.elapsed() + inMs;
    m_at = m_watch.m_due.emplace(m_dueMs + latenessFor(inMs), this);
    m_scheduled = true;
    m_watch.arm();
}

void AcknowledgementWatch::Entry::cancel()
{
    if (!m_scheduled)
        return;
    m_scheduled = false;
    m_watch.m_due.erase(m_at);
    // The timer may run on for an entry gone: it finds none due then.
}

AcknowledgementWatch::AcknowledgementWatch()
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { onTimeout(); });
}

void AcknowledgementWatch::arm()
{
    if (m_due.empty())
        return;
    const qint64 firstMs = m_due.begin()->first;
    if (m_armedForMs >= 0 && m_armedForMs <= firstMs)
        return;
    m_armedForMs = firstMs;
    m_timer.start(int(std::max<qint64>(firstMs - m_clock.elapsed(), 0)));
}

void AcknowledgementWatch::onTimeout()
{
    m_armedForMs = -1;
    // A call may end the last connection, and the server before it.
    const std::shared_ptr<AcknowledgementWatch> keep = shared_from_this();
    // Taken out first: each one's call may schedule it again, or end others
    // (whose entries leave the map then, and so this batch too).
    const qint64 nowMs = m_clock.elapsed();
    Batch due;
    for (auto at = m_due.begin(); at != m_due.end() && at->first <= nowMs + mostLateMs;) {
        Entry* const entry = at->second;
        if (entry->m_dueMs > nowMs) {
            ++at;
            continue;
        }
        at = m_due.erase(at);
        entry->m_scheduled = false;
        due.append(entry);
    }
    m_batch = &due;
    for (qsizetype i = 0; i < due.size(); ++i) {
        if (Entry* const entry = due.at(i))
            entry->m_due();
    }
    m_batch = nullptr;
    arm();
}

} // namespace corvane::net
