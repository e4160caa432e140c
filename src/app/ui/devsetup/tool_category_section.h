#pragma once

#include "workspace/models/developer_tool_status.h"
#include "workspace/queue/tool_install_task.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class SetupToolCard;
class ThemedLabel;

// One category of the development-setup section: its heading (with the
// given automation identifier) and the grid of its tool cards, in the
// given order. installTaskFor gives each tool's queued or running job.
class ToolCategorySection final : public QWidget {
    Q_OBJECT
public:
    using Tool = workspace::DeveloperToolStatus;
    using Action = std::function<void(const Tool&)>;
    using TaskLookup = std::function<std::shared_ptr<workspace::ToolInstallTask>(const Tool&)>;

    ToolCategorySection(const l10n::AppLocalizations& texts, const QString& title, const QList<Tool>& tools,
        Action onInstall, Action onSettings, const QString& headingId, const TaskLookup& installTaskFor,
        QWidget* parent = nullptr);

    ThemedLabel* heading() const { return m_heading; }
    const QList<SetupToolCard*>& cards() const { return m_cards; }

private:
    ThemedLabel* m_heading;
    QList<SetupToolCard*> m_cards;
};

} // namespace corvane::ui
