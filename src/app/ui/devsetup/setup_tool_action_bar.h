#pragma once

#include "workspace/models/developer_tool_status.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class ActionBarSurface;

// The foot of a tool card when the tool has no job in the queue: the first
// state that holds of update, attention (installed, needs attention),
// installed, install and locked (a prerequisite is missing). Update,
// install, locked and, with install enabled, attention are buttons over the
// whole width that call onInstall with the tool; attention without install
// enabled is a bar without action; installed is a pill at the right end.
// The bar is 34 px high, higher where its label wraps.
class SetupToolActionBar final : public QWidget {
    Q_OBJECT
public:
    enum class State { update, attention, installed, install, locked };
    using Action = std::function<void(const workspace::DeveloperToolStatus&)>;

    static State stateOf(const workspace::DeveloperToolStatus& tool);

    SetupToolActionBar(const l10n::AppLocalizations& texts, workspace::DeveloperToolStatus tool, Action onInstall,
        QWidget* parent = nullptr);

    State state() const { return m_state; }
    bool isClickable() const;
    QString label() const;
    QString glyph() const;
    // The clickable form; null for the bar and the pill.
    QAbstractButton* button() const;
    ActionBarSurface* buttonSurface() const;

private:
    State m_state;
    ActionBarSurface* m_surface;
};

} // namespace corvane::ui
