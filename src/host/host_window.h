#pragma once

#include <QColor>
#include <QMainWindow>

#include <chrono>
#include <optional>

namespace corvane::platform {
class HostingView;
}

namespace corvane::host {

// The one main window. It hosts the app library's view, paints the launch
// background of the system appearance until the first screen is up, and
// registers the native plugin halves. The window comes first: the app library
// is loaded only once the window has painted its launch background.
class HostWindow final : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        QString appLibraryPath;
        std::optional<QString> startLink; // the link the app was launched with
        QString instanceServerName; // local socket for later launches; empty: none
        QString preferencesFile; // empty: the user's native settings
        // A shown window that is not painted by then (never exposed) loads
        // the app library all the same.
        std::chrono::milliseconds latestAppStart { 1000 };
    };

    static inline const QColor darkBackground { 0x05, 0x05, 0x08 };
    static inline const QColor lightBackground { 0xF5, 0xF7, 0xFB };

    explicit HostWindow(const Options& options, QWidget* parent = nullptr);

    platform::HostingView* hostingView() const { return m_hostingView; }
    QString loadError() const;

    static bool systemAppearanceIsDark();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startApp();
    void applyLaunchBackground();
    void applyWindowBackground();
    void registerGeneratedPlugins(const Options& options);

    platform::HostingView* m_hostingView;
    QString m_appLibraryPath;
    std::chrono::milliseconds m_latestAppStart;
    bool m_appStarted = false;
};

} // namespace corvane::host
