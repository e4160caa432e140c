#pragma once

#include "tool_description.h"

#include "workspace/extension/editor_extension_status.h"

#include <QCoroTask>
#include <QList>

namespace corvane::workspace {

class EditorExtensionInspection;
class ExtensionUpdateCheck;

// The Corvane editor extension across VS Code, Cursor, Antigravity and
// code-server: no editor, a newer version published, installed in all,
// none or some of the editors found.
class CorvaneExtensionInspector final {
public:
    // Both must outlive the inspector.
    CorvaneExtensionInspector(EditorExtensionInspection& extensions, ExtensionUpdateCheck& updates);

    // The move of a code-server extension into the shared folder runs before
    // the first inspection only: it may install the package and stop every
    // code-server instance, which must not happen at every snapshot load.
    QCoro::Task<DeveloperToolStatus> inspect();

    // "code=installed|/usr/local/bin/code;cursor=missing;..." in the editor
    // order: installed, missing (tool found, extension absent) or
    // unavailable (no tool), with the tool's path when known.
    static QString extensionEditorMetadata(const QList<EditorExtensionStatus>& editors);
    static ToolDescription description();

private:
    EditorExtensionInspection& m_extensions;
    ExtensionUpdateCheck& m_updates;
    bool m_migrationStarted = false;
};

} // namespace corvane::workspace
