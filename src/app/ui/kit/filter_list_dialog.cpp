/*
 * Builds a fresh list of rows whenever the filter text changes and swaps it into a scroll area.
 * The constructor wires the field to rebuildList(), which asks the subclass for rows through
 * buildRows(), sizes the scroll area and shows either it or the no-results panel. changeEvent()
 * fills in the texts and then rebuilds too, as rows may carry translated text.
 */
#include "filter_list_dialog.h"

#include "search_field.h"

#include "l10n/app_localizations.h"
#include "localized.h"
#include "rounded_box.h"
#include "themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int filterRowGap = 8;
// From the filter field to the list or the empty result.
constexpr int fieldToListGap = 14;
constexpr int scrollBarAllowance = 12;

} // namespace

FilterListDialog::FilterListDialog(int listHeightLimit, QWidget* parent)
    : ModalDialog(parent)
    , m_listHeightLimit(listHeightLimit)
    , m_title(new ThemedLabel)
    , m_header(new QHBoxLayout)
    , m_field(makeSearchField())
    , m_scroll(new QScrollArea)
    , m_noResults(new RoundedBox(&AppColorPalette::panel, 14))
    , m_noResultsText(new ThemedLabel)
{
    setSurfaceWidth(560, 560);
    m_header->addWidget(m_title, 1);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_noResults->setObjectName(QStringLiteral("local-search-no-results"));
    m_noResultsText->setColorRole(&AppColorPalette::textSecondary);
    auto* noResultsLayout = new QVBoxLayout(m_noResults);
    noResultsLayout->setContentsMargins(16, 16, 16, 16);
    noResultsLayout->addWidget(m_noResultsText);

    auto* filtered = new QVBoxLayout;
    filtered->setSpacing(fieldToListGap);
    filtered->addWidget(m_field);
    filtered->addWidget(m_scroll);
    filtered->addWidget(m_noResults);
    contentLayout()->setSpacing(12);
    contentLayout()->addLayout(m_header);
    contentLayout()->addLayout(filtered);

    // The field has the keyboard whenever the dialog takes it.
    setFocusProxy(m_field);
    // Only the connection is made here: buildRows() is pure virtual and cannot reach the subclass
    // while this constructor runs, so the first build is left to the subclass.
    connect(m_field, &QLineEdit::textChanged, this, &FilterListDialog::rebuildList);
}

bool FilterListDialog::showsNoResults() const
{
    // isHidden() tells the panel's own state, so the answer holds even while the dialog itself is
    // not on screen.
    return !m_noResults->isHidden();
}

void FilterListDialog::rebuildList()
{
    const QList<QWidget*> rows = buildRows(m_field->text());
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(filterRowGap);
    for (QWidget* row : rows) {
        // A row is one click target.
        for (QWidget* child : row->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(row);
    }
    // Takes up the spare height when the list is taller than its rows, which keeps the rows
    // together at the top.
    layout->addStretch(1);
    // takeWidget() hands the old list over; left in place, setWidget() below would delete it at
    // once.
    if (QWidget* old = m_scroll->takeWidget()) {
        // The click on one of its rows may be what is running now.
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(list);
    // Rows whose texts wrap are as tall as the dialog's width makes them:
    // the surface's width less its margins and a scroll bar.
    const QMargins margins = contentLayout()->contentsMargins();
    // For a surface 560 wide with side margins of 24 this is 560 - 24 - 24 - 12 = 500.
    const int width = surface()->maximumWidth() - margins.left() - margins.right() - scrollBarAllowance;
    const int wanted = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->sizeHint().height();
    // With a limit of 400, rows wanting 260 give a height of 260 and rows wanting 900 give 400 and
    // scroll; a fixed height is 400 in both cases.
    m_scroll->setFixedHeight(m_listHeightFixed ? m_listHeightLimit : std::min(wanted, m_listHeightLimit));
    m_scroll->setVisible(!rows.isEmpty());
    m_noResults->setVisible(rows.isEmpty());
}

void FilterListDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) {
        if (const l10n::AppLocalizations* texts = findLocalizations(this)) {
            m_field->setPlaceholderText(texts->local_search_hint());
            m_noResultsText->setText(texts->local_search_no_results());
            retranslate(*texts);
            rebuildList();
        }
    }
    ModalDialog::changeEvent(event);
}

} // namespace corvane::ui

#include "moc_filter_list_dialog.cpp"
