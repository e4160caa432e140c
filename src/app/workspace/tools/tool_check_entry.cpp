/*
 * Gives a row whose inspection failed a status made from its description alone.
 */
#include "tool_check_entry.h"

namespace corvane::workspace {

DeveloperToolStatus ToolCheckEntry::fallbackStatus() const
{
    DeveloperToolStatus::Fields fields = description.fields();
    fields.versionLabel = QStringLiteral("Nicht gefunden");
    // fields() had put the install hint here.
    fields.infoText.reset();
    return DeveloperToolStatus(std::move(fields));
}

} // namespace corvane::workspace
