#pragma once

#include "remote/codeserver/code_server_instance.h"
#include "ui/kit/rounded_box.h"
#include "workspace/models/workspace_project.h"

#include <QString>

#include <functional>
#include <optional>

class QPushButton;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class ElidedLabel;
class IconButton;

// One project of the remote-development grid: its icon, name and a line
// below (not cloned yet, or its description), an open button for its
// running code-server, and one action: clone, stop or start the
// code-server. It keeps no state.
class RemoteProjectCard final : public RoundedBox {
    Q_OBJECT
public:
    enum class Action { clone, stop, start };

    struct Actions {
        std::function<void()> onClone;
        std::function<void()> onStart;
        std::function<void()> onStop;
        std::function<void()> onOpen;
    };

    // busy: a start or stop of this project runs; the action waits for it.
    RemoteProjectCard(const l10n::AppLocalizations& texts, workspace::WorkspaceProject project,
        std::optional<QString> iconUrl, std::optional<remote::CodeServerInstance> instance, bool busy, Actions actions,
        QWidget* parent = nullptr);

    // The code-server of the project runs.
    static bool isRunning(const std::optional<remote::CodeServerInstance>& instance);
    // It runs and has a URL.
    static bool canOpen(const std::optional<remote::CodeServerInstance>& instance);

    const workspace::WorkspaceProject& project() const { return m_project; }
    Action action() const { return m_action; }
    ElidedLabel* nameLabel() const { return m_name; }
    // Null without a line below the name.
    ElidedLabel* subtitleLabel() const { return m_subtitle; }
    IconButton* openButton() const { return m_open; }
    QPushButton* actionButton() const { return m_actionButton; }

private:
    workspace::WorkspaceProject m_project;
    Action m_action;
    ElidedLabel* m_name;
    ElidedLabel* m_subtitle = nullptr;
    IconButton* m_open;
    QPushButton* m_actionButton;
};

} // namespace corvane::ui
