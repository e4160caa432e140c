#pragma once

#include "fake_remote_development_services.h"

#include "support/condition_wait.h"

#include "fakes/http/answer_gate.h"

#include "l10n/app_localizations.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/route_stack.h"
#include "ui/remote/remote_development_section_callbacks.h"
#include "workspace/models/developer_workspace_snapshot.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class QScrollArea;

namespace corvane::ui {
class CorvaneApp;
class RemoteDevelopmentSection;
class RemoteDevelopmentSectionState;
} // namespace corvane::ui

namespace corvane::testing {

// The remote-development section alone in the root view of a desktop
// window, over the given services (scripted fakes by default), with
// recording stand-ins for the main window's actions. build() puts a new
// view of the section into the page, as the main window does with each
// pane build; the section's state lives as long as the fixture.
class RemoteSectionFixture final {
public:
    RemoteSectionFixture();
    explicit RemoteSectionFixture(std::shared_ptr<FakeRemoteDevelopmentServices> fake);
    explicit RemoteSectionFixture(ui::RemoteDevelopmentServices services);
    ~RemoteSectionFixture();
    Q_DISABLE_COPY_MOVE(RemoteSectionFixture)

    // The fake services (only when the fixture made them).
    FakeRemoteDevelopmentServices& fake() const;
    ui::RemoteDevelopmentSectionState& state() const { return *m_state; }
    // Ends the state as the end of the main window does.
    void dropState();

    ui::RemoteDevelopmentSection* build(const workspace::DeveloperWorkspaceSnapshot& snapshot);
    ui::RemoteDevelopmentSection* section() const { return m_section; }
    // Builds again with the snapshot of the last build.
    ui::RemoteDevelopmentSection* rebuild();

    // A project of organization "alpha" in the fixture's workspace folder;
    // on disk, its folder holds a Git repository.
    workspace::WorkspaceProject project(
        const QString& slug, const QString& description = {}, bool onDisk = true, const QString& name = {}) const;
    // A snapshot of the projects with code-server and the editor extension
    // as given.
    workspace::DeveloperWorkspaceSnapshot snapshot(
        const QList<workspace::WorkspaceProject>& projects, bool codeServer = true, bool extension = true) const;
    QString workspaceRoot() const { return m_root.path(); }

    // What the main window's actions were asked, one line each: "refresh",
    // "clone <slug>", "create", "missing tools <slug>: <ids>",
    // "prerequisites: <ids>", "open url <url> <label>", "open overview <url>
    // <label>".
    QStringList calls;
    // While set and closed, the reload and the missing-tools dialogs wait.
    QPointer<AnswerGate> refreshGate;
    QPointer<AnswerGate> dialogGate;

    ui::RouteStack* navigator() const;
    QList<ui::ModalDialog*> openDialogs() const;
    template <typename Dialog> Dialog* openDialog() const
    {
        Dialog* found = nullptr;
        const bool open = corvane::testing::waitFor([&] {
            for (ui::ModalDialog* dialog : openDialogs())
                if ((found = qobject_cast<Dialog*>(dialog)))
                    return true;
            return false;
        });
        return open ? found : nullptr;
    }
    const l10n::AppLocalizations& texts() const;

    // The text of the notice shown now (empty without one); hides it.
    QString takeNotice();
    bool hasNotice() const;

    // The window's size.
    void resize(int width, int height);
    QMainWindow& window() { return m_window; }
    void setDark(bool dark);
    // screenshots/<name>-light.png and -dark.png in the test's build folder.
    void saveScreenshots(const QString& name);

private:
    ui::RemoteDevelopmentSectionCallbacks recordingCallbacks();

    QTemporaryDir m_root;
    std::shared_ptr<FakeRemoteDevelopmentServices> m_fake;
    std::shared_ptr<ui::RemoteDevelopmentServices> m_services;
    std::unique_ptr<ui::RemoteDevelopmentSectionState> m_state;
    QMainWindow m_window;
    ui::CorvaneApp* m_app = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPointer<ui::RemoteDevelopmentSection> m_section;
    workspace::DeveloperWorkspaceSnapshot m_snapshot;
};

} // namespace corvane::testing
