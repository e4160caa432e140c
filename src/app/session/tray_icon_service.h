#pragma once

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace corvane::session {

// Navigation requests for the main window.
enum class TrayNavigationTarget { showWindow, developmentSetup, settings, projects };

// Brings the main window to the front through the desktop host's window
// service. This desktop build has no tray icon or tray menu; navigationTarget
// stays none unless someone sets it, and the main window consumes a value by
// setting it back to none.
class TrayIconService final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Completes at once: there is no tray icon to create.
    QCoro::Task<> initialize();

    // Shows the host's current main window and brings it forward; nothing
    // without one.
    void showMainWindow();

    const std::optional<TrayNavigationTarget>& navigationTarget() const { return m_navigationTarget; }
    // Notifies navigationTargetChanged() when the value changes.
    void setNavigationTarget(std::optional<TrayNavigationTarget> target);

Q_SIGNALS:
    void navigationTargetChanged();

private:
    std::optional<TrayNavigationTarget> m_navigationTarget;
};

} // namespace corvane::session
