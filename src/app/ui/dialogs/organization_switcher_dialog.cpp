/*
 * Reloads the organizations, then shows them in a filterable list and returns the id of the chosen
 * one. The entry coroutine waits for the session and hands the dialog its own list and selected
 * id, so the filter works on that fixed list. Each call of buildRows filters it, makes one tile
 * per match and records the ids shown. A click on a tile passes its id to done(), which ends the
 * dialog.
 */
#include "organization_switcher_dialog.h"

#include "ui/widgets/organization_logo.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "session/auth_session_service.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/kit/tile_button.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

constexpr int switcherListHeight = 360;

} // namespace

QCoro::Task<std::optional<QString>> showOrganizationSwitcherDialog(
    QWidget* context, session::AuthSessionService& session)
{
    // The context widget can be destroyed while the reload is awaited. QPointer turns null in that
    // case, where the plain pointer would dangle. The session is held by reference and must
    // outlive the whole coroutine.
    QPointer<QWidget> guard(context);
    co_await session.refreshOrganizations();
    // The guard is tested after the wait and before the context is used again. An empty list also
    // ends here, so the dialog is never opened without organizations.
    if (!guard || session.organizations().isEmpty())
        co_return std::nullopt;
    auto* dialog = new OrganizationSwitcherDialog(session, session.organizations(), session.selectedOrganizationId());
    co_return co_await showDialog<QString>(dialog, RouteStack::of(guard));
}

// The list and the selected id are owned by the dialog, but the session is kept as a reference for
// the logos and must outlive it.
OrganizationSwitcherDialog::OrganizationSwitcherDialog(const session::AuthSessionService& session,
    QList<session::UserOrganization> organizations, std::optional<QString> selectedOrganizationId, QWidget* parent)
    : FilterListDialog(switcherListHeight, parent)
    , m_session(session)
    , m_organizations(std::move(organizations))
    , m_selectedId(std::move(selectedOrganizationId))
    , m_close(new IconButton(QStringLiteral("close")))
{
    setObjectName(QStringLiteral("local-org-switcher"));
    surface()->setStyleSheet(QStringLiteral("QFrame#corvane-dialog-surface { border-radius: 24px; }"));
    title()->setFontSpec(22, QFont::ExtraBold);
    m_close->setObjectName(QStringLiteral("local-org-switcher-close"));
    connect(m_close, &IconButton::clicked, this, &ModalDialog::dismissWithoutResult);
    header()->addWidget(m_close);
    // A virtual call from the base constructor would not reach this class's buildRows, and
    // m_organizations would not exist yet, so the list is first filled here.
    rebuildList();
}

QList<session::UserOrganization> OrganizationSwitcherDialog::filter(
    const QList<session::UserOrganization>& organizations, const QString& query)
{
    // Both sides are lowercased before comparing. For example, "  OPS " becomes "ops" and keeps an
    // organization with the slug "Dev-Ops"; a query of blanks becomes empty and keeps the whole
    // list.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return organizations;
    QList<session::UserOrganization> kept;
    for (const session::UserOrganization& organization : organizations) {
        if (organization.name.toLower().contains(needle) || organization.slug.toLower().contains(needle)
            || organization.role.toLower().contains(needle))
            kept.append(organization);
    }
    return kept;
}

void OrganizationSwitcherDialog::retranslate(const l10n::AppLocalizations& texts)
{
    // Only the title and the close button are handled here. The role and project line of a row is
    // written by buildRow, so it changes only when rows are built again.
    title()->setText(texts.local_org_switcher_title());
    m_close->setToolTip(texts.corvane_action_close());
    m_close->setAccessibleName(texts.corvane_action_close());
}

QList<QWidget*> OrganizationSwitcherDialog::buildRows(const QString& query)
{
    // Cleared first so that the ids describe just this set of rows: entry i of m_shownIds belongs
    // to row i.
    m_shownIds.clear();
    QList<QWidget*> rows;
    for (const session::UserOrganization& organization : filter(m_organizations, query)) {
        rows.append(buildRow(organization));
        m_shownIds.append(organization.id);
    }
    return rows;
}

QWidget* OrganizationSwitcherDialog::buildRow(const session::UserOrganization& organization)
{
    // With no selected id the comparison is false for every organization, so no row is marked.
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
    // Without localizations the line stays empty, while the name above it is still shown.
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
    // The stretch gives the text column the spare width, which pushes the check mark of the
    // selected row to the far end.
    layout->addLayout(column, 1);
    if (selected) {
        auto* check = new IconView(QStringLiteral("check"), 20);
        check->setColorRole(&AppColorPalette::primary);
        layout->addWidget(check);
    }
    // The id is copied because the reference points into the temporary filter result in buildRows,
    // which is gone by the time the row is clicked.
    const QString id = organization.id;
    connect(row, &TileButton::clicked, this, [this, id] { done(id); });
    return row;
}

} // namespace corvane::ui

#include "moc_organization_switcher_dialog.cpp"
