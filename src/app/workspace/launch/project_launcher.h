#pragma once

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace corvane::workspace {

class DesktopShell;
class ExecutableLookup;

// Opens a project folder in one of the launcher tools: the editors start
// directly (no shell) with their launch arguments and the folder; the
// terminal AI tools ("claude", "codex") in a new terminal window in that
// folder; the desktop AI apps through their URL (the desktop shell hands it
// to the app). Never fails towards the caller: false means the tool was not
// started.
class ProjectLauncher final {
public:
    // Makes the editors trust the user's projects and gives the editor's
    // extra arguments before the folder (the editor trust settings).
    using EditorPreparation = std::function<QCoro::Task<QStringList>(QString editorId)>;

    // An editor's launcher that is still running after this long has opened
    // its window and stays in the foreground: it counts as started and keeps
    // running, also after the app quits.
    static constexpr std::chrono::milliseconds defaultForegroundWait = std::chrono::seconds(5);

    // The lookup and the desktop shell must outlive the launcher.
    ProjectLauncher(const ExecutableLookup& lookup, DesktopShell& desktop, EditorPreparation prepareEditor,
        std::chrono::milliseconds foregroundWait = defaultForegroundWait);
    Q_DISABLE_COPY_MOVE(ProjectLauncher)

    QCoro::Task<bool> launchToolForProject(QString toolId, QString projectPath);
    QCoro::Task<bool> launchDesktopAppForProject(QString toolId, QString projectPath);

    // The desktop app's URL for the folder (made absolute); empty for an id
    // that is not a desktop app.
    static QString desktopAppUrl(const QString& toolId, const QString& projectPath);

private:
    const ExecutableLookup& m_lookup;
    DesktopShell& m_desktop;
    EditorPreparation m_prepareEditor;
    std::chrono::milliseconds m_foregroundWait;
};

} // namespace corvane::workspace
