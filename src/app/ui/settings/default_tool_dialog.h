#pragma once

#include "ui/kit/modal_dialog.h"
#include "workspace/models/project_launch_tool_option.h"

#include <QList>
#include <QString>

class QPushButton;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class DefaultToolOptionTile;

// Lets the user choose the launcher that opens projects: one tile per
// installed launcher, the current default chosen to start with; a tap
// chooses a tile. Save closes it with the chosen tool id, Cancel and a click
// outside without one. At most 460 px wide.
class DefaultToolDialog final : public ModalDialog {
    Q_OBJECT
public:
    DefaultToolDialog(const l10n::AppLocalizations& texts, QList<workspace::ProjectLaunchToolOption> options,
        QString chosenExecutable, QWidget* parent = nullptr);

    const QString& chosenExecutable() const { return m_chosen; }
    const QList<DefaultToolOptionTile*>& tiles() const { return m_tiles; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

    static constexpr int maximumWidth = 460;

private:
    void choose(const QString& executable);

    QList<workspace::ProjectLaunchToolOption> m_options;
    QString m_chosen;
    QList<DefaultToolOptionTile*> m_tiles;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace corvane::ui
