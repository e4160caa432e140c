/*
 * Builds the rows of the project filter dialog for a query and ends the dialog with the chosen id.
 * The base class supplies the title, the search field and the list. buildRows makes new widgets
 * each time, narrows the projects with matching, and records the chips in m_rows so that the next
 * build can take over their colours. The row texts come from retranslate, so rows built before it
 * has run have none.
 */
#include "dev_setup_project_filter_dialog.h"

#include "dev_setup_project_chip.h"

#include "l10n/app_localizations.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/themed_label.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace corvane::ui {

namespace {

constexpr int listHeight = 360;

} // namespace

DevSetupProjectFilterDialog::DevSetupProjectFilterDialog(QList<workspace::WorkspaceProject> projects,
    IconUrls projectIconUrls, std::optional<QString> selectedProjectId, QWidget* parent)
    : FilterListDialog(listHeight, parent)
    , m_projects(std::move(projects))
    , m_iconUrls(std::move(projectIconUrls))
    , m_selectedId(std::move(selectedProjectId))
{
    setObjectName(QStringLiteral("local-dev-setup-project-filter-dialog"));
    setSurfaceWidth(320, 480);
    setListHeightFixed(true);
    title()->setFontSpec(20, QFont::Bold);
    filterField()->setObjectName(QStringLiteral("local-dev-setup-project-filter-search"));
    rebuildList();
}

QList<workspace::WorkspaceProject> DevSetupProjectFilterDialog::matching(
    const QList<workspace::WorkspaceProject>& projects, const QString& query)
{
    // The query "  Shop " becomes "shop" and finds the name "Web Shop" as well as the slug
    // "shop-api". A query of spaces alone becomes empty and keeps every project; spaces between
    // words stay part of the search.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return projects;
    QList<workspace::WorkspaceProject> kept;
    for (const workspace::WorkspaceProject& project : projects) {
        if (project.name().toLower().contains(needle) || project.slug().toLower().contains(needle))
            kept.append(project);
    }
    return kept;
}

void DevSetupProjectFilterDialog::retranslate(const l10n::AppLocalizations& texts)
{
    title()->setText(texts.local_dev_setup_project_filter_title());
    filterField()->setPlaceholderText(texts.local_dev_setup_project_filter_search_hint());
    m_allLabel = texts.local_dev_setup_project_filter_all();
    m_noResults = texts.local_search_no_results();
}

QList<QWidget*> DevSetupProjectFilterDialog::buildRows(const QString& query)
{
    m_shownIds.clear();
    // The rows before are still there until the list is swapped.
    const QHash<QString, QPointer<DevSetupProjectChip>> before = std::exchange(m_rows, {});
    // Registers a row under its project id and, if the previous build had a row with that key,
    // starts it from the colours that one shows at this moment, even halfway through a fade. A
    // project that was not listed before has no old row and starts in its own colours. The
    // QPointer covers an old row that has been deleted meanwhile.
    const auto keep = [this, &before](const QString& key, DevSetupProjectChip* row) {
        if (const QPointer<DevSetupProjectChip> old = before.value(key))
            row->fadeFrom(old->shownColors());
        m_rows.insert(key, row);
    };
    QList<QWidget*> rows;
    // Made before the search, so this row is there for every query.
    auto* all = new DevSetupProjectChip(m_allLabel, std::nullopt, std::nullopt, !m_selectedId.has_value());
    keep(QString(), all);
    all->setObjectName(QStringLiteral("local-dev-setup-project-filter-all"));
    connect(all, &DevSetupProjectChip::clicked, this,
        [this] { done(QVariant::fromValue(DevSetupProjectFilterResult { std::nullopt })); });
    rows.append(all);

    const QList<workspace::WorkspaceProject> found = matching(m_projects, query);
    for (const workspace::WorkspaceProject& project : found) {
        const QString id = project.id();
        // An empty m_selectedId compares unequal to every id, so no project row is checked while
        // "all projects" is.
        auto* row = new DevSetupProjectChip(project.name(), project, m_iconUrls.value(id), m_selectedId == id);
        row->setObjectName(QStringLiteral("local-dev-setup-project-filter-project-") + id);
        keep(id, row);
        // The id is captured by value, since the loop variables are gone when the click comes.
        connect(row, &DevSetupProjectChip::clicked, this,
            [this, id] { done(QVariant::fromValue(DevSetupProjectFilterResult { id })); });
        rows.append(row);
        m_shownIds.append(id);
    }
    // This is also the case when there are no projects at all, whatever the query. The notice
    // enters neither m_rows nor m_shownIds, so it takes no part in the fading.
    if (found.isEmpty()) {
        // "All projects" stays above the notice.
        auto* none = new RoundedBox(&AppColorPalette::panel, 14);
        none->setObjectName(QStringLiteral("local-dev-setup-project-filter-no-results"));
        auto* text = new ThemedLabel(m_noResults);
        text->setColorRole(&AppColorPalette::textSecondary);
        auto* layout = new QVBoxLayout(none);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(text);
        rows.append(none);
    }
    // The rows were created without a parent and are handed to the caller that way.
    return rows;
}

} // namespace corvane::ui

#include "moc_dev_setup_project_filter_dialog.cpp"
