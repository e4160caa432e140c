/*
 * Records a fatal signal in a marker file and reads it back on a later run. start() copies the
 * marker path into a plain char buffer before it installs the handler, which then needs no Qt
 * object; takePreviousCrashSignal() parses the number and works without start(). The buffer and
 * the signal actions belong to the whole process, while m_started belongs to one object.
 */
#include "crash_reporting_bridge.h"

#include <QFile>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace corvane::platform {

namespace {

char g_markerPath[4096] = {};
constexpr int kFatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };

// Only async-signal-safe calls: open, write and close the marker, restore the
// default action and raise the signal again so the process ends as it would have.
void onFatalSignal(int signalNumber)
{
    const int fd = ::open(g_markerPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char digits[12];
        int count = 0;
        unsigned value = unsigned(signalNumber);
        // Digits come out lowest first, so the second loop reads them backwards: 10 is stored as
        // '0', '1' and written as "10" with a newline.
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < 11);
        char text[16];
        int length = 0;
        while (count > 0)
            text[length++] = digits[--count];
        text[length++] = '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd, text, size_t(length));
        ::close(fd);
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

CrashReportingBridge::CrashReportingBridge(QString markerPath, QObject* parent)
    : QObject(parent)
    , m_markerPath(std::move(markerPath))
{
}

CrashReportingBridge::~CrashReportingBridge()
{
    if (!m_started)
        return;
    for (int signalNumber : kFatalSignals)
        std::signal(signalNumber, SIG_DFL);
}

void CrashReportingBridge::start()
{
    if (m_started)
        return;
    const QByteArray path = QFile::encodeName(m_markerPath);
    // The terminating zero must fit too: 4095 bytes are accepted, 4096 are not. On refusal
    // m_started stays false and no handler is installed.
    if (path.isEmpty() || size_t(path.size()) >= sizeof(g_markerPath))
        return;
    m_started = true;
    std::memcpy(g_markerPath, path.constData(), size_t(path.size()) + 1);
    for (int signalNumber : kFatalSignals)
        std::signal(signalNumber, onFatalSignal);
}

std::optional<int> CrashReportingBridge::takePreviousCrashSignal()
{
    QFile marker(m_markerPath);
    if (!marker.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = marker.readAll().trimmed();
    marker.close();
    // Removed before parsing, so a marker that holds no number is dropped as well.
    QFile::remove(m_markerPath);
    bool ok = false;
    const int signalNumber = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return signalNumber;
}

} // namespace corvane::platform

#include "moc_crash_reporting_bridge.cpp"
