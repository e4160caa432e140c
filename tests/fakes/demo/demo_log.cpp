/*
 * Pads the peer name to eight characters, without cutting longer ones, and flushes so that piped
 * output appears at once.
 */
#include "demo_log.h"

#include <QTime>

#include <cstdio>

namespace corvane::testing {

void demoLog(const QString& peer, const QString& text)
{
    // One arg() call fills all three places, so a "%1" inside the text stays as it is.
    const QString line
        = QStringLiteral("%1 %2 %3\n")
              .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), peer.leftJustified(8), text);
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

} // namespace corvane::testing
