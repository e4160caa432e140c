#pragma once

#include "editor_trust.h"

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

// Makes the editors of the VS Code family open the projects without asking
// whether their authors are trusted: the command-line arguments the app
// starts them with, and three workspace-trust keys in the user settings of
// VS Code, Cursor and Antigravity. Stateless: make one where it is needed.
//
// The settings keys switch the editor's trust check off for every folder it
// opens, not only for the projects. They are written on a provisioned
// workspace machine only; on the user's own computer the launch arguments
// alone open the projects without the question, and the user's settings stay
// as they are.
class EditorTrustSettingsService final : public EditorTrust {
public:
    // The keys are written only on a workspace machine.
    EditorTrustSettingsService(bool onWorkspaceMachine, ProcessContext context);

    // The arguments put before the project folder when the editor is started.
    static QStringList launchArgumentsFor(const QString& editor);
    // Before a project opens in an editor: ensureConfigured on a new
    // instance in the app's environment, then the editor's launch arguments.
    static QCoro::Task<QStringList> prepareEditorLaunch(QString editor, bool onWorkspaceMachine);

    // Merges the trust keys into the settings of "code", "cursor" and
    // "antigravity", in this order. A file that is not a JSON object (one
    // with comments, too) stays as it is; each editor's failure is logged
    // alone. Never raises.
    QCoro::Task<> ensureConfigured() const override;

private:
    std::optional<QString> userSettingsPath(const QString& editor) const;
    static void mergeSettings(const QString& path);

    bool m_onWorkspaceMachine;
    ProcessContext m_context;
};

} // namespace corvane::workspace
