#pragma once

#include <QString>

class QWidget;

namespace corvane::ui {

// UI automation finds views by fixed identifiers ("local-auth-sign-in"): a
// view carries its identifier as object name, and only there. Its accessible
// name stays what a screen reader should announce: the visible label (a
// button's own text by default) or, for a view whose label is drawn by a
// child, the name the screen sets from that label.
void setAutomationId(QWidget* widget, const QString& identifier);
// The view below the root with that identifier, or null.
QWidget* findByAutomationId(QWidget* root, const QString& identifier);

} // namespace corvane::ui
