/*
 * Lets the user pick an organization from a searchable list and hands the chosen id back to the
 * caller. The free function refreshes the session's organizations, then shows a dialog that works
 * on its own list of them. Typing in the field and changes of language or parent lead to
 * rebuildList, which filters that list and builds new rows. A click on a row ends the dialog with
 * that row's id. The session is kept by reference for the logos, so it has to outlive the dialog.
 */
#include "organization_switcher_dialog.h"

#include "organization_logo.h"
#include "search_field.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "session/auth_session_service.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/localized.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/kit/tile_button.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// The greatest height of the list in pixels: rows needing 130 get a 130-pixel scroll area, rows
// needing 520 get 360 and scroll.
constexpr int listHeightLimit = 360;
constexpr int rowGap = 8;

} // namespace

// Gives none when the context widget is gone after the refresh or there is no organization to
// choose from. An error of the refresh reaches the awaiting caller, as nothing here catches it.
QCoro::Task<std::optional<QString>> showOrganizationSwitcherDialog(
    QWidget* context, session::AuthSessionService& session)
{
    // The context widget can be destroyed while the refresh is awaited; the guard turns null then,
    // where the raw pointer would dangle.
    QPointer<QWidget> guard(context);
    co_await session.refreshOrganizations();
    if (!guard || session.organizations().isEmpty())
        co_return std::nullopt;
    // Read after the refresh, so the dialog opens with the new organizations and the selection in
    // force at that moment.
    auto* dialog = new OrganizationSwitcherDialog(session, session.organizations(), session.selectedOrganizationId());
    co_return co_await showDialog<QString>(dialog, RouteStack::of(guard));
}

OrganizationSwitcherDialog::OrganizationSwitcherDialog(const session::AuthSessionService& session,
    QList<session::UserOrganization> organizations, std::optional<QString> selectedOrganizationId, QWidget* parent)
    : ModalDialog(parent)
    , m_session(session)
    , m_organizations(std::move(organizations))
    , m_selectedId(std::move(selectedOrganizationId))
    , m_title(new ThemedLabel)
    , m_close(new IconButton(QStringLiteral("close")))
    , m_field(makeSearchField())
    , m_scroll(new QScrollArea)
    , m_noResults(new RoundedBox(&AppColorPalette::panel, 14))
    , m_noResultsText(new ThemedLabel)
{
    setObjectName(QStringLiteral("local-org-switcher"));
    setSurfaceWidth(560, 560);
    surface()->setStyleSheet(QStringLiteral("QFrame#corvane-dialog-surface { border-radius: 24px; }"));
    m_title->setFontSpec(22, QFont::ExtraBold);
    m_close->setObjectName(QStringLiteral("local-org-switcher-close"));
    connect(m_close, &IconButton::clicked, this, &ModalDialog::dismissWithoutResult);
    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_close);

    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_noResultsText->setColorRole(&AppColorPalette::textSecondary);
    auto* noResultsLayout = new QVBoxLayout(m_noResults);
    noResultsLayout->setContentsMargins(16, 16, 16, 16);
    noResultsLayout->addWidget(m_noResultsText);
    m_noResults->setObjectName(QStringLiteral("local-org-switcher-no-results"));

    contentLayout()->setSpacing(0);
    contentLayout()->addLayout(header);
    contentLayout()->addSpacing(12);
    contentLayout()->addWidget(m_field);
    contentLayout()->addSpacing(14);
    contentLayout()->addWidget(m_scroll);
    contentLayout()->addWidget(m_noResults);

    // The field has the keyboard when the dialog takes it.
    setFocusProxy(m_field);
    // textChanged also fires when code sets the text, so the rows follow the field however it was
    // changed.
    connect(m_field, &QLineEdit::textChanged, this, &OrganizationSwitcherDialog::rebuildList);
    // Fills the list before the first keystroke. If no localizations can be found yet, the rows
    // lack their second line until retranslate builds them again.
    rebuildList();
}

QList<session::UserOrganization> OrganizationSwitcherDialog::filter(
    const QList<session::UserOrganization>& organizations, const QString& query)
{
    // Spaces around the query and its case do not count: " DEV " becomes "dev" and matches a role
    // such as "developer".
    const QString needle = query.trimmed().toLower();
    // A query of spaces alone is empty after trimming and keeps the whole list.
    if (needle.isEmpty())
        return organizations;
    QList<session::UserOrganization> kept;
    for (const session::UserOrganization& organization : organizations) {
        // One matching field is enough, and the match may lie anywhere in it. Kept organizations
        // stay in their original order.
        if (organization.name.toLower().contains(needle) || organization.slug.toLower().contains(needle)
            || organization.role.toLower().contains(needle))
            kept.append(organization);
    }
    return kept;
}

QStringList OrganizationSwitcherDialog::shownOrganizationIds() const
{
    // Holds the ids in row order, as rebuildList fills it in the same loop that adds the rows.
    return m_shownIds;
}

bool OrganizationSwitcherDialog::showsNoResults() const
{
    // isHidden reads the notice's own flag. isVisible would be false as long as the dialog itself
    // is not on screen, even with the notice switched on.
    return !m_noResults->isHidden();
}

void OrganizationSwitcherDialog::changeEvent(QEvent* event)
{
    // showOrganizationSwitcherDialog creates the dialog without a parent, so the texts are looked
    // up again once it is placed in a window.
    if (event->type() == QEvent::ParentChange) {
        retranslate();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    ModalDialog::changeEvent(event);
}

void OrganizationSwitcherDialog::retranslate()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    // Without localizations the present texts stay; a later parent change tries again.
    if (!texts)
        return;
    m_title->setText(texts->local_org_switcher_title());
    m_close->setToolTip(texts->corvane_action_close());
    m_close->setAccessibleName(texts->corvane_action_close());
    m_field->setPlaceholderText(texts->local_search_hint());
    m_noResultsText->setText(texts->local_search_no_results());
    // The rows carry a translated line of their own, so they are built anew. The typed query stays
    // in the field and is applied again.
    rebuildList();
}

void OrganizationSwitcherDialog::rebuildList()
{
    const QList<session::UserOrganization> shown = filter(m_organizations, m_field->text());
    // Cleared together with the new list, so ids and rows stay in step.
    m_shownIds.clear();
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowGap);
    for (const session::UserOrganization& organization : shown) {
        layout->addWidget(buildRow(organization));
        m_shownIds.append(organization.id);
    }
    layout->addStretch(1);
    // QScrollArea owns its widget and deletes the previous list here, so pointers to old rows must
    // not be kept across a rebuild. The layout is filled beforehand because the scroll area
    // expects it to be in place.
    m_scroll->setWidget(list);
    // The list grows with its rows up to its limit, then scrolls.
    m_scroll->setFixedHeight(std::min(list->sizeHint().height(), listHeightLimit));
    // Exactly one of the two is switched on: the list when something matched, otherwise the
    // notice.
    m_scroll->setVisible(!shown.isEmpty());
    m_noResults->setVisible(shown.isEmpty());
}

QWidget* OrganizationSwitcherDialog::buildRow(const session::UserOrganization& organization)
{
    // With no selected organization the comparison is false, so no row is marked.
    const bool selected = m_selectedId == organization.id;
    auto* row = new TileButton;
    row->setObjectName(QStringLiteral("local-org-switcher-row-") + organization.id);
    row->setAccessibleName(organization.name);
    row->setRadius(14);
    row->setFill(selected ? &AppColorPalette::primarySoft : &AppColorPalette::panel);
    row->setOutline(selected ? &AppColorPalette::primary : &AppColorPalette::border);
    row->setCheckable(true);
    row->setChecked(selected);

    auto* name = new ElidedLabel(organization.name);
    name->setFontSpec(14, QFont::Bold);
    auto* line = new ElidedLabel;
    line->setFontSpec(12);
    line->setColorRole(&AppColorPalette::textSecondary);
    // The line stays empty when no localizations are found.
    if (const l10n::AppLocalizations* texts = findLocalizations(this))
        line->setText(l10n::LocalClientMessages::organizationProjectLine(
            *texts, organization.role, static_cast<int>(organization.projectCount)));
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(name);
    column->addWidget(line);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(new OrganizationLogo(m_session, organization, 40));
    layout->addLayout(column, 1);
    if (selected) {
        auto* check = new IconView(QStringLiteral("check"), 20);
        check->setColorRole(&AppColorPalette::primary);
        layout->addWidget(check);
    }
    // Clicks on the logo, the labels or the check have to reach the row beneath them. This runs
    // after the layouts are filled, because only then are these widgets children of the row.
    for (QWidget* child : row->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The handler needs its own copy: the organization is a reference into rebuildList's local
    // list, which is gone by the time of a click.
    const QString id = organization.id;
    // The row already selected is treated like the others and returns its id too.
    connect(row, &TileButton::clicked, this, [this, id] { done(id); });
    return row;
}

} // namespace corvane::ui
