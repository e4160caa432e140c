#pragma once

namespace corvane::l10n {
class AppLocalizations;
}

class QObject;
class QWidget;

namespace corvane::ui {

// The message table of a view's place in the tree, or null while the view is
// not yet below the root view (a screen is built before the route stack
// takes it). Views set their texts when this first answers and again on
// QEvent::LanguageChange.
const l10n::AppLocalizations* findLocalizations(const QObject* context);

// Tells every view below the root that the language changed: each gets
// QEvent::LanguageChange.
void announceLanguageChange(QWidget* root);

} // namespace corvane::ui
