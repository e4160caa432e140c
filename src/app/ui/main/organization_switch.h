#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

class MainWindowContext;
class MainWindowServices;
class SectionSelection;
class WorkspaceSnapshotNotifier;

// The main window's switch to another organization: the session selects it
// and loads its projects, a project filter the new organization lacks is
// cleared, and the snapshot is patched with the new projects (keeping the
// tools). It lives as long as the window; after each wait it goes on only
// while it does.
class OrganizationSwitch final : public QObject {
    Q_OBJECT
public:
    OrganizationSwitch(
        MainWindowContext& window, std::shared_ptr<MainWindowServices> services, QObject* parent = nullptr);

    // Raises the session's error when selecting fails, after selecting the
    // previous organization again (and patching the snapshot when it is not
    // that organization's). A switch that a later one overtook while its
    // projects loaded leaves the rest to that one. From the settings section
    // it returns before the snapshot is patched.
    QCoro::Task<> run(QString organizationId);

private:
    QCoro::Task<> patchWorkspaceSnapshotForSession();

    MainWindowContext& m_window;
    std::shared_ptr<MainWindowServices> m_services;
    // Counts the patches begun: a patch that a newer switch overtook keeps
    // its result to itself.
    quint64 m_patches = 0;
};

} // namespace corvane::ui
