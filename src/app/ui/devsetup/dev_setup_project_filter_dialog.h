#pragma once

#include "ui/kit/filter_list_dialog.h"
#include "workspace/models/workspace_project.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::ui {

class DevSetupProjectChip;

// The answer of the project filter dialog: a project id, or none for "all
// projects" (clear the filter). No answer at all means "no change".
struct DevSetupProjectFilterResult {
    std::optional<QString> projectId;
};

// Chooses the project the development-setup section is filtered to: the
// "all projects" row, then the projects whose name or slug contains the
// trimmed query (any letter case), or "No results found" below the "all
// projects" row. A fixed 360 px list; at most 480 px wide.
class DevSetupProjectFilterDialog final : public FilterListDialog {
    Q_OBJECT
public:
    using IconUrls = QHash<QString, std::optional<QString>>;

    DevSetupProjectFilterDialog(QList<workspace::WorkspaceProject> projects, IconUrls projectIconUrls,
        std::optional<QString> selectedProjectId, QWidget* parent = nullptr);

    // The projects that match a query, in the given order.
    static QList<workspace::WorkspaceProject> matching(
        const QList<workspace::WorkspaceProject>& projects, const QString& query);

    // The ids of the project rows shown, in order.
    const QStringList& shownProjectIds() const { return m_shownIds; }

protected:
    QList<QWidget*> buildRows(const QString& query) override;
    void retranslate(const l10n::AppLocalizations& texts) override;

private:
    QList<workspace::WorkspaceProject> m_projects;
    IconUrls m_iconUrls;
    std::optional<QString> m_selectedId;
    QString m_allLabel;
    QString m_noResults;
    QStringList m_shownIds;
    // The rows shown, by project id ("all projects": none), whose colours
    // the next build's rows fade over from.
    QHash<QString, QPointer<DevSetupProjectChip>> m_rows;
};

} // namespace corvane::ui

Q_DECLARE_METATYPE(corvane::ui::DevSetupProjectFilterResult)
