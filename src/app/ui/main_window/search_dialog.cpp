/*
 * Shows the search targets that match the typed text and answers with the chosen one's index. The
 * base dialog owns the field and asks buildRows for rows; each row's click closes the dialog
 * through done.
 */
#include "search_dialog.h"

#include "search_result_leading.h"

#include "l10n/app_localizations.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/themed_label.h"
#include "ui/kit/tile_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int searchListHeight = 320;

} // namespace

SearchDialog::SearchDialog(const session::AuthSessionService& session, QList<SearchTarget> targets, QWidget* parent)
    : FilterListDialog(searchListHeight, parent)
    , m_session(session)
    , m_targets(std::move(targets))
{
    setObjectName(QStringLiteral("local-search-dialog"));
    title()->setFontSpec(20, QFont::Bold);
    // The list is first built here, not in the base constructor, where this class's buildRows
    // could not yet be reached and m_targets was not set.
    rebuildList();
}

void SearchDialog::retranslate(const l10n::AppLocalizations& texts)
{
    title()->setText(texts.local_search_title());
}

QList<QWidget*> SearchDialog::buildRows(const QString& query)
{
    // Cleared on every rebuild, so the titles match the rows of the latest query.
    m_shownTitles.clear();
    QList<QWidget*> rows;
    // Rows carry their index in the whole list, which is what the dialog
    // answers.
    for (int index = 0; index < m_targets.size(); ++index) {
        const SearchTarget& target = m_targets.at(index);
        if (!target.matches(query))
            continue;
        // If targets 0 and 2 match, the second row shown answers 2, not 1.
        rows.append(buildRow(target, index));
        m_shownTitles.append(target.title);
    }
    return rows;
}

QWidget* SearchDialog::buildRow(const SearchTarget& target, int index)
{
    auto* row = new TileButton;
    row->setObjectName(QStringLiteral("local-search-result"));
    // The visible text sits in child labels, so the button itself needs a name for screen readers.
    row->setAccessibleName(target.title);
    row->setRadius(12);
    row->setFill(&AppColorPalette::panel);
    row->setOutline(&AppColorPalette::border);

    auto* title = new ElidedLabel(target.title);
    title->setFontSpec(14, QFont::Bold);
    auto* subtitle = new ElidedLabel(target.subtitle, 2);
    subtitle->setFontSpec(12);
    subtitle->setColorRole(&AppColorPalette::textSecondary);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(title);
    column->addWidget(subtitle);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(new SearchResultLeading(m_session, target), 0, Qt::AlignTop);
    layout->addLayout(column, 1);
    // The index is captured by value, because the target reference is only good for this call.
    connect(row, &TileButton::clicked, this, [this, index] { done(index); });
    return row;
}

} // namespace corvane::ui

#include "moc_search_dialog.cpp"
