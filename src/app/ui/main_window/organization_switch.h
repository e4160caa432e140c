#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

class MainWindowContext;
class SnapshotSource;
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
    // snapshots: where the patched snapshot comes from (the notifier's).
    OrganizationSwitch(MainWindowContext& window, std::shared_ptr<SnapshotSource> snapshots, QObject* parent = nullptr);

    // Raises the session's error when selecting fails, after selecting the
    // previous organization again (and patching the snapshot when it is not
    // that organization's). When the previous organization cannot be loaded
    // either and its projects never came (a switch to it was overtaken), the
    // organization whose projects are in force is selected again. A switch
    // that a later one overtook while its projects loaded leaves the rest to
    // that one. From the settings section it returns before the snapshot is
    // patched.
    QCoro::Task<> run(QString organizationId);

private:
    QCoro::Task<> patchWorkspaceSnapshotForSession();
    // Selects the organization and notes when the session took its
    // projects; raises what selecting raises.
    QCoro::Task<> select(QString organizationId);

    // The rules of what the switches store and select.
    //
    // The session holds the organization of its project list: no switch
    // leaves an organization with another one's projects.
    bool selectionHasItsProjects() const;
    // The stored snapshot was built for what the session holds now.
    bool snapshotFollowsSelection() const;
    // No later patch began: a patch that a newer switch overtook keeps its
    // result to itself, even when the session holds its context again.
    bool isLatestPatch(quint64 patch) const { return patch == m_patches; }

    MainWindowContext& m_window;
    std::shared_ptr<SnapshotSource> m_snapshots;
    quint64 m_patches = 0;
    // Switches under way, and the organization whose projects the session
    // holds (read from the session whenever no switch runs).
    int m_running = 0;
    std::optional<QString> m_projectsOf;
};

} // namespace corvane::ui
