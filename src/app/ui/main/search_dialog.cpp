/*
 * Filters a fixed list of targets by the text of a search field and answers with the index of the
 * chosen one. Each text change runs a full rebuild, which makes new rows, records their titles and
 * swaps either the scroll area or the no-results box into view. The titles recorded there are the
 * state that decides which of the two shows. Texts are set apart from the rows, once the message
 * table can be found from the dialog's place in the widget tree.
 */
#include "search_dialog.h"

#include "search_field.h"
#include "search_result_leading.h"

#include "l10n/app_localizations.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/localized.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/themed_label.h"
#include "ui/kit/tile_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// The list is as tall as its rows up to this many pixels and scrolls beyond it.
constexpr int listHeightLimit = 320;
constexpr int rowGap = 8;

} // namespace

SearchDialog::SearchDialog(const session::AuthSessionService& session, QList<SearchTarget> targets, QWidget* parent)
    : ModalDialog(parent)
    , m_session(session)
    , m_targets(std::move(targets))
    , m_title(new ThemedLabel)
    , m_field(makeSearchField())
    , m_scroll(new QScrollArea)
    , m_noResults(new RoundedBox(&AppColorPalette::panel, 14))
    , m_noResultsText(new ThemedLabel)
{
    setObjectName(QStringLiteral("local-search-dialog"));
    setSurfaceWidth(560, 560);
    m_title->setFontSpec(20, QFont::Bold);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_noResultsText->setColorRole(&AppColorPalette::textSecondary);
    auto* noResultsLayout = new QVBoxLayout(m_noResults);
    noResultsLayout->setContentsMargins(16, 16, 16, 16);
    noResultsLayout->addWidget(m_noResultsText);
    m_noResults->setObjectName(QStringLiteral("local-search-no-results"));

    contentLayout()->setSpacing(12);
    contentLayout()->addWidget(m_title);
    contentLayout()->addWidget(m_field);
    contentLayout()->addWidget(m_scroll);
    contentLayout()->addWidget(m_noResults);

    // The field has the keyboard when the dialog takes it.
    setFocusProxy(m_field);
    connect(m_field, &QLineEdit::textChanged, this, &SearchDialog::rebuildList);
    // Connecting the signal does not fire it, so the first list, for the empty query, has to be
    // built by hand.
    rebuildList();
}

QStringList SearchDialog::shownTitles() const
{
    return m_shownTitles;
}

bool SearchDialog::showsNoResults() const
{
    // Asks for the explicit hidden flag, not isVisible(), which would be false for as long as the
    // dialog itself is not on screen.
    return !m_noResults->isHidden();
}

void SearchDialog::changeEvent(QEvent* event)
{
    // The message table is looked up from this widget, so a new parent can make it reachable for
    // the first time.
    if (event->type() == QEvent::ParentChange) {
        retranslate();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    ModalDialog::changeEvent(event);
}

void SearchDialog::retranslate()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    // Without a table the labels stay as they are; a later parent or language change tries again.
    if (!texts)
        return;
    m_title->setText(texts->local_search_title());
    m_field->setPlaceholderText(texts->local_search_hint());
    m_noResultsText->setText(texts->local_search_no_results());
}

// Builds a fresh list widget instead of hiding rows, so row order and shownTitles() both follow
// the order of the given targets.
void SearchDialog::rebuildList()
{
    const QString query = m_field->text();
    m_shownTitles.clear();
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowGap);
    // Rows carry their index in the whole list, which is what the dialog
    // answers.
    for (int index = 0; index < m_targets.size(); ++index) {
        const SearchTarget& target = m_targets.at(index);
        if (!target.matches(query))
            continue;
        // With three targets of which only the last matches, the single row carries index 2, not
        // 0.
        layout->addWidget(buildRow(target, index));
        m_shownTitles.append(target.title);
    }
    layout->addStretch(1);
    // The scroll area takes ownership of the new widget and deletes the previous one, along with
    // its rows and their connections.
    m_scroll->setWidget(list);
    // Measured after the rows are in: content 120 high gives a height of 120, content 500 high
    // gives 320 and a scroll bar.
    m_scroll->setFixedHeight(std::min(list->sizeHint().height(), listHeightLimit));
    m_scroll->setVisible(!m_shownTitles.isEmpty());
    m_noResults->setVisible(m_shownTitles.isEmpty());
}

// Makes one clickable row, which ends the dialog with the given index. The row has no parent yet;
// the caller's layout adopts it.
QWidget* SearchDialog::buildRow(const SearchTarget& target, int index)
{
    auto* row = new TileButton;
    row->setObjectName(QStringLiteral("local-search-result"));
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
    // Labels and the leading icon would otherwise receive the mouse before the row does. The loop
    // must follow addLayout(), since only then are the two labels children of the row.
    for (QWidget* child : row->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The index is captured by value and stays valid because the dialog does not change m_targets
    // after construction.
    connect(row, &TileButton::clicked, this, [this, index] { done(index); });
    return row;
}

} // namespace corvane::ui
