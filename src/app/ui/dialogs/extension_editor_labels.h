#pragma once

#include <QString>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

struct ExtensionEditorStatus;

// The name of an editor by its id ("code": "VS Code"); an unknown id as it
// stands.
QString extensionEditorLabel(const l10n::AppLocalizations& texts, const QString& editor);
// The extension's state in that editor: installed (with the editor's
// command-line path on a second line when known), not installed, or editor
// not found for every other status.
QString extensionEditorStatusLabel(const l10n::AppLocalizations& texts, const ExtensionEditorStatus& entry);

} // namespace corvane::ui
