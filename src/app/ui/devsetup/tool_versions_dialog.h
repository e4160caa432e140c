#pragma once

#include "ui/kit/modal_dialog.h"
#include "workspace/models/developer_tool_status.h"

#include <QStringList>

class QPushButton;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

// The versions a version manager (or an asdf plug-in) has installed for a
// tool: the tool's title row, its install hint, then the versions as tags,
// or a box saying there are none; "Close" closes it. At most 520 px wide.
class ToolVersionsDialog final : public ModalDialog {
    Q_OBJECT
public:
    ToolVersionsDialog(const l10n::AppLocalizations& texts, const workspace::DeveloperToolStatus& tool,
        const QStringList& versions, QWidget* parent = nullptr);

    QStringList shownVersions() const;
    bool showsEmptyBox() const;
    QPushButton* closeButton() const { return m_close; }

private:
    QWidget* m_empty = nullptr;
    QWidget* m_tags = nullptr;
    QPushButton* m_close;
};

} // namespace corvane::ui
