#pragma once

#include "editor_extension_status.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::workspace {

// What the tool inspection asks of the editor extension service
// (CorvaneExtensionService), for the editors code, cursor, antigravity and
// code-server in this order. No editor's failure raises.
class EditorExtensionInspection {
public:
    virtual ~EditorExtensionInspection() = default;
    // Moves an extension found only in code-server's own extensions folder
    // into the folder that the app's code-server instances share.
    virtual QCoro::Task<> migrateLegacyCodeServerExtensionIfNeeded() = 0;
    // One status per editor, in the editor order.
    virtual QCoro::Task<QList<EditorExtensionStatus>> inspectEditorExtensionStatuses() = 0;
    // The highest installed extension version over all editors, or none.
    virtual QCoro::Task<std::optional<QString>> getHighestInstalledExtensionVersion() = 0;
};

} // namespace corvane::workspace
