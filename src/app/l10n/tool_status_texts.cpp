/*
 * Copies a tool status field by field into a plain struct, so code that picks the texts can work
 * on values without the workspace model.
 */
#include "tool_status_texts.h"

#include "workspace/models/developer_tool_status.h"

namespace corvane::l10n {

ToolStatusTexts ToolStatusTexts::from(const workspace::DeveloperToolStatus& status)
{
    return {
        .name = status.name(),
        .executable = status.executable(),
        .installed = status.installed(),
        .installLabel = status.installLabel(),
        .versionLabel = status.versionLabel(),
        .installHint = status.installHint(),
        .infoText = status.infoText(),
        .metadata = status.metadata(),
    };
}

} // namespace corvane::l10n
