#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace corvane::ui {

class ActionBarSurface;
class ToolCategorySection;

// Carries the tool buttons' fills from one build of the development-setup
// section to the next, so a button whose colour changed fades over from the
// colour the button it replaces shows. The section is built anew on every
// change; this lives as long as the window. A button whose tool had no
// button in the build before (first display, a job's badge, the pill)
// shows its colour at once.
class ToolButtonFills final : public QObject {
    Q_OBJECT
public:
    // The one kept under the given object of the window.
    static ToolButtonFills& of(QObject& windowPart);

    // Hands each button of the new build its tool's fill from the build
    // before, then keeps the new buttons for the next one.
    void handOver(const QList<ToolCategorySection*>& sections);

private:
    using QObject::QObject;

    QHash<QString, QPointer<ActionBarSurface>> m_buttons;
};

} // namespace corvane::ui
