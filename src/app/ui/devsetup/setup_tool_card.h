#pragma once

#include "workspace/models/developer_tool_status.h"
#include "workspace/queue/tool_install_task.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class AssetOrIcon;
class ElidedLabel;
class IconButton;
class SetupQueueStatusBadge;
class SetupToolActionBar;

// One tool of the development-setup section: its picture (in the state
// colour when it is a glyph), its name on up to two lines, the settings
// button, and at the foot the action bar or, while the tool has a job in
// the queue, the job's badge. It only calls back; it changes nothing.
class SetupToolCard final : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(const workspace::DeveloperToolStatus&)>;

    SetupToolCard(const l10n::AppLocalizations& texts, workspace::DeveloperToolStatus tool, Action onInstall,
        Action onSettings, std::shared_ptr<workspace::ToolInstallTask> installTask, QWidget* parent = nullptr);

    const workspace::DeveloperToolStatus& tool() const { return m_tool; }
    AssetOrIcon* icon() const { return m_icon; }
    IconButton* settingsButton() const { return m_settings; }
    // One of the two is set.
    SetupToolActionBar* actionBar() const { return m_actionBar; }
    SetupQueueStatusBadge* queueBadge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    workspace::DeveloperToolStatus m_tool;
    AssetOrIcon* m_icon;
    ElidedLabel* m_name;
    IconButton* m_settings;
    SetupToolActionBar* m_actionBar = nullptr;
    SetupQueueStatusBadge* m_badge = nullptr;
};

} // namespace corvane::ui
