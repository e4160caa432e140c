#pragma once

#include "ui/startup/startup_services.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace corvane::ui {

class LocalClientLaunchBody;
struct StartupDeparture;

// The start-up screen ("/startup"): the launch body with a status line while
// the start-up sequence (StartupSequence) runs, then on to "/home" when a
// user is signed in, else to "/". In local mode the dialog of a newer
// version follows over the next screen. It has no controls.
class StartupScreen final : public QWidget {
    Q_OBJECT
public:
    explicit StartupScreen(StartupServices services, QWidget* parent = nullptr);
    ~StartupScreen() override;

    LocalClientLaunchBody* launchBody() const { return m_body; }
    // The last status the sequence set; none while the preparing text shows.
    const std::optional<QString>& statusText() const { return m_statusText; }

    // The notice of an update that an earlier run could not install.
    static constexpr int previousUpdateFailureNoticeMs = 10000;

protected:
    void changeEvent(QEvent* event) override;

private:
    class View;

    bool isShown() const;
    void setStatusText(const QString& text);
    void leave(const StartupDeparture& departure);
    void showStatus();

    update::UpdateInstaller& m_installer;
    LocalClientLaunchBody* m_body;
    std::optional<QString> m_statusText;
};

} // namespace corvane::ui
