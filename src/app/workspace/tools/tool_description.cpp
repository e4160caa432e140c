/*
 * Fills the catalogue's part of a status; downloadPage is left out, and
 * PlatformSupport::onlyOnMacOs adds it as metadata for the rows that need it.
 */
#include "tool_description.h"

namespace corvane::workspace {

DeveloperToolStatus::Fields ToolDescription::fields() const
{
    DeveloperToolStatus::Fields fields;
    fields.name = name;
    fields.executable = executable;
    fields.category = category;
    fields.installLabel = installLabel;
    fields.installHint = installHint;
    fields.required = required;
    fields.installEnabled = true;
    fields.infoText = installHint;
    return fields;
}

} // namespace corvane::workspace
