#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace corvane::platform {

// Native half of crash reporting: catches fatal signals, which the app
// library's crash-reporting client cannot see, and leaves a marker that the
// client reports at the next start.
class CrashReportingBridge final : public QObject {
    Q_OBJECT
public:
    explicit CrashReportingBridge(QString markerPath, QObject* parent = nullptr);
    ~CrashReportingBridge() override;

    // Installs the fatal-signal handlers. Only the first call does anything.
    void start();
    bool isStarted() const { return m_started; }

    // The signal that ended the previous run, once; the marker is removed.
    std::optional<int> takePreviousCrashSignal();

private:
    QString m_markerPath;
    bool m_started = false;
};

} // namespace corvane::platform
