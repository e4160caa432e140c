#pragma once

#include <QSet>

#include <chrono>

namespace corvane::testing {

// Qt does the HTTP work of each QNetworkAccessManager on a thread of its
// own, which ends when the manager is deleted. A manager that is never
// deleted leaves it running into the process's exit, where it crashes once
// its connections close under it.

// The system's ids of these threads in this process now.
QSet<qint64> networkThreads();

// Waits, without running the event loop (which would carry out a pending
// deleteLater()), until none of the threads is left; true when so.
bool waitForThreadsToEnd(const QSet<qint64>& threads, std::chrono::milliseconds limit);

} // namespace corvane::testing
