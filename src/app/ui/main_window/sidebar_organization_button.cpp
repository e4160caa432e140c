/*
 * Holds one inner button and replaces it whenever its form may have changed. The constructor,
 * setCompact() and changeEvent() all lead to rebuild(), which asks the session for the selected
 * organization, picks one of the two builders, connects the click and lays the new button out. The
 * session is not observed here, so after a change of organization the owner has to call rebuild().
 */
#include "sidebar_organization_button.h"

#include "sidebar_nav_button.h"
#include "ui/widgets/organization_logo.h"

#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/localized.h"
#include "ui/kit/tile_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

const QString noOrganizationId = QStringLiteral("sidebar-no-org");
const QString organizationId = QStringLiteral("sidebar-organization-name");

// The glyph, logo and labels lie over the button and would otherwise be the widgets under the
// mouse. The search is recursive but sees only what exists at the time of the call, so the
// builders run it last, once the layouts have given the children their parent.
void passClicksThrough(QWidget* button)
{
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

SidebarOrganizationButton::SidebarOrganizationButton(
    session::AuthSessionService& session, std::function<void()> onTap, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_onTap(std::move(onTap))
    , m_compact(compact)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Built explicitly, since events sent while the QWidget base is constructed do not reach this
    // class's changeEvent().
    rebuild();
}

void SidebarOrganizationButton::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    rebuild();
}

void SidebarOrganizationButton::changeEvent(QEvent* event)
{
    // The builders look their texts up from this widget and use empty strings when no table is
    // found. A button built too early for its texts therefore gets them here, once a parent or a
    // language arrives.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

void SidebarOrganizationButton::rebuild()
{
    // A rebuild may come from within the old button's own clicked signal, through m_onTap, so the
    // button must outlive the call: deleteLater() leaves it to the event loop. Until then it is
    // out of the layout and hidden, so that it does not show beside its successor.
    if (m_button) {
        layout()->removeWidget(m_button);
        m_button->hide();
        m_button->deleteLater();
    }
    // This test is the guard for buildSelected(), which dereferences the organization without
    // checking.
    QAbstractButton* button = m_session.selectedOrganization() ? buildSelected() : buildNoOrganization();
    m_button = button;
    connect(button, &QAbstractButton::clicked, this, &SidebarOrganizationButton::handleClick);
    layout()->addWidget(button);
    // The compact tile has a fixed size and is centred; the empty alignment lets the wide form
    // fill the whole width.
    layout()->setAlignment(button, m_compact ? Qt::AlignHCenter : Qt::Alignment());
}

void SidebarOrganizationButton::handleClick()
{
    // Switching waits while the session loads; choosing a first
    // organization never does.
    if (m_session.selectedOrganization() && m_session.isLoading())
        return;
    if (m_onTap)
        m_onTap();
}

QAbstractButton* SidebarOrganizationButton::buildNoOrganization()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    const QString label = texts ? texts->corvane_sidebar_no_org_selected() : QString();
    QAbstractButton* button = nullptr;
    if (m_compact) {
        auto* tile = new TileButton;
        // The same size as the compact navigation items, so both line up in the sidebar.
        tile->setFixedSize(SidebarNavButton::compactSize, SidebarNavButton::compactSize);
        auto* icon = new IconView(QStringLiteral("add_business"), 22);
        icon->setColorRole(&AppColorPalette::primary);
        auto* layout = new QVBoxLayout(tile);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(icon, 0, Qt::AlignCenter);
        tile->setToolTip(label);
        button = tile;
    } else {
        button = new SidebarNavButton(QStringLiteral("add_business"), label, false);
    }
    setAutomationId(button, noOrganizationId);
    button->setAccessibleDescription(label);
    passClicksThrough(button);
    return button;
}

QAbstractButton* SidebarOrganizationButton::buildSelected()
{
    // Precondition: an organization is selected. The copy keeps the name and logo data independent
    // of the session while the tile is built.
    const session::UserOrganization organization = *m_session.selectedOrganization();
    const l10n::AppLocalizations* texts = findLocalizations(this);
    auto* tile = new TileButton;
    if (m_compact) {
        tile->setFixedSize(SidebarNavButton::compactSize, SidebarNavButton::compactSize);
        auto* layout = new QVBoxLayout(tile);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new OrganizationLogo(m_session, organization, 28), 0, Qt::AlignCenter);
    } else {
        tile->setRadius(12);
        tile->setFill(&AppColorPalette::surface);
        tile->setOutline(&AppColorPalette::border);
        auto* caption = new ElidedLabel(texts ? texts->corvane_sidebar_active_org() : QString());
        caption->setFontSpec(11);
        caption->setColorRole(&AppColorPalette::textSecondary);
        auto* name = new ElidedLabel(organization.name);
        name->setObjectName(QStringLiteral("sidebar-organization-label"));
        name->setFontSpec(14, QFont::Bold);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(caption);
        column->addWidget(name);
        auto* unfold = new IconView(QStringLiteral("unfold_more"), 18);
        unfold->setColorRole(&AppColorPalette::textSecondary);
        auto* layout = new QHBoxLayout(tile);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(10);
        layout->addWidget(new OrganizationLogo(m_session, organization, 32));
        // The column alone stretches: it takes the width left by the logo and the arrow, and a
        // name too long for it is elided.
        layout->addLayout(column, 1);
        layout->addWidget(unfold);
    }
    const QString tooltip = texts ? texts->corvane_tooltip_switch_org() : QString();
    tile->setToolTip(tooltip);
    setAutomationId(tile, organizationId);
    tile->setAccessibleDescription(organization.name);
    passClicksThrough(tile);
    return tile;
}

} // namespace corvane::ui

#include "moc_sidebar_organization_button.cpp"
