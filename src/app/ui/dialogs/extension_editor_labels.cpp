/*
 * Turns the raw editor ids and status words of the extension's inspection into display texts.
 * Comparisons are exact, so "Code" is not taken for "code" and comes back unchanged.
 */
#include "extension_editor_labels.h"

#include "extension_editor_status.h"

#include "l10n/app_localizations.h"

namespace corvane::ui {

QString extensionEditorLabel(const l10n::AppLocalizations& texts, const QString& editor)
{
    if (editor == QLatin1String("code"))
        return texts.local_tool_extension_editor_vscode();
    if (editor == QLatin1String("cursor"))
        return texts.local_tool_extension_editor_cursor();
    if (editor == QLatin1String("antigravity"))
        return texts.local_tool_extension_editor_antigravity();
    if (editor == QLatin1String("code-server"))
        return texts.local_tool_extension_editor_code_server();
    return editor;
}

QString extensionEditorStatusLabel(const l10n::AppLocalizations& texts, const ExtensionEditorStatus& entry)
{
    if (entry.status == QLatin1String("installed")) {
        const QString label = texts.local_tool_extension_status_installed();
        // A detail of blanks alone counts as none. With "/usr/local/bin/code" the result is the
        // installed text, a line break and that path; the other states drop their detail.
        const QString detail = entry.detail.value_or(QString()).trimmed();
        return detail.isEmpty() ? label : label + QLatin1Char('\n') + detail;
    }
    if (entry.status == QLatin1String("missing"))
        return texts.local_tool_extension_status_missing();
    return texts.local_tool_extension_status_unavailable();
}

} // namespace corvane::ui
