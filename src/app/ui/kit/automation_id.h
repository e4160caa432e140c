#pragma once

#include <QString>

class QWidget;

namespace corvane::ui {

// UI automation finds views by fixed identifiers ("local-auth-sign-in"). A
// view carries its identifier as object name and accessible name; its
// visible label, when it has one, moves to the accessible description.
void setAutomationId(QWidget* widget, const QString& identifier);
// The view below the root with that identifier, or null.
QWidget* findByAutomationId(QWidget* root, const QString& identifier);

} // namespace corvane::ui
