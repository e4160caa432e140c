#pragma once

#include "main_window_setup.h"
#include "page_storage.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace corvane::ui {

class LocalClientLaunchBody;
class MainScaffoldState;
class MainShell;

// The main window ("/home"). It shows what its gates select: the launch body
// until the session is restored (and, signed out, until the sign-in screen
// replaces it), the first-run tool check while it is due, else the shell.
// Its state (MainScaffoldState) holds the data and the operations.
class MainScaffold final : public QWidget {
    Q_OBJECT
public:
    using Setup = MainWindowSetup;

    enum class Shown { loadingBody, toolCheck, shell };

    explicit MainScaffold(Setup setup, QWidget* parent = nullptr);
    ~MainScaffold() override;

    MainScaffoldState& state() const { return *m_state; }
    Shown shown() const;
    // Null until the shell is first shown.
    MainShell* shell() const;
    LocalClientLaunchBody* loadingBody() const { return m_loadingBody; }
    QWidget* toolCheckView() const { return m_toolCheck; }
    PageStorage& pageStorage() { return m_pageStorage; }

    // The tool check's scroll area carries this name and keeps its offset
    // under it.
    static inline const QString toolCheckScrollKey = QStringLiteral("workspace_tool_check_scroll");

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void showToolCheck();
    void showShell();
    void leaveForSignInAfterFrame();

    // The scroll offsets of the shell's panes and of the tool check, for as
    // long as the window lives.
    PageStorage m_pageStorage;
    std::unique_ptr<MainScaffoldState> m_state;
    QStackedLayout* m_pages;
    LocalClientLaunchBody* m_loadingBody;
    QPointer<QWidget> m_toolCheck;
    QPointer<MainShell> m_shell;
    bool m_leaveScheduled = false;
};

} // namespace corvane::ui
