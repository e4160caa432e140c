#pragma once

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

// Finds the command-line tool of an editor of the VS Code family: its fixed
// install places first, then "which", then a login shell's "command -v"
// (which reads the user's profile). Nothing is cached.
class EditorCliResolver final {
public:
    explicit EditorCliResolver(ProcessContext context);

    // The first tool found under the editor's lookup names, or none.
    QCoro::Task<std::optional<QString>> resolveEditorCli(QString editor) const;

    // "antigravity" is also looked for as "antigravity-ide".
    static QStringList editorLookupNames(const QString& editor);
    // The fixed places of a tool name, in order; none for unknown names.
    QStringList editorCliCandidates(const QString& name) const;
    // The search path's or the login shell's answer for the name, when it
    // names an existing file.
    QCoro::Task<std::optional<QString>> resolveCommandPath(QString name) const;

private:
    QCoro::Task<std::optional<QString>> resolveEditorCliByName(QString name) const;
    QCoro::Task<QStringList> lookupExecutablePaths(QString name) const;

    ProcessContext m_context;
};

} // namespace corvane::workspace
