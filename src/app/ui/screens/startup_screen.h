#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace corvane::ui {

class LocalClientLaunchBody;

// The start-up screen ("/startup"): the launch body while the stored session
// is restored, then on to "/home" when a user is signed in, else to "/".
// The update check, the first tool check, the Git set-up and the
// workspace-mode steps join this sequence later.
class StartupScreen final : public QWidget {
    Q_OBJECT
public:
    explicit StartupScreen(QWidget* parent = nullptr);

    LocalClientLaunchBody* launchBody() const { return m_body; }

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> bootstrap(QPointer<StartupScreen> screen);
    void leave();
    void retranslate();

    LocalClientLaunchBody* m_body;
};

} // namespace corvane::ui
