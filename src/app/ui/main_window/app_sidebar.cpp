/*
 * Lays out the main window's sidebar: the organization button, the search trigger and a scrolling
 * column with one button per section. Clicks only go out through the given actions; the
 * highlighted section changes when the owner calls back with the new selection. A wide and a
 * compact form share the same widgets, and switching between them adjusts width, alignment and
 * each child in place. Section labels arrive later, with the message table.
 */
#include "app_sidebar.h"

#include "shell_search_trigger.h"
#include "sidebar_item_data.h"
#include "sidebar_nav_button.h"
#include "sidebar_organization_button.h"

#include "l10n/app_localizations.h"
#include "ui/kit/localized.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::ui {

// The organization button takes its callback from m_actions because the parameter has already been
// moved from; this relies on m_actions being declared before m_organization.
AppSidebar::AppSidebar(
    session::AuthSessionService& session, DesktopSection selected, bool compact, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_selected(selected)
    , m_compact(compact)
    , m_actions(std::move(actions))
    , m_organization(new SidebarOrganizationButton(session, m_actions.onOrganizationTap, compact))
    , m_search(new ShellSearchTrigger(compact))
{
    setObjectName(QStringLiteral("local-sidebar"));
    connect(m_search, &ShellSearchTrigger::clicked, this, [this] {
        // An action left unset makes the click do nothing; an unchecked call of an empty function
        // would throw.
        if (m_actions.onSearch)
            m_actions.onSearch();
    });

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    for (DesktopSection section : allDesktopSections()) {
        // The labels come with the message table.
        auto* item = new SidebarNavButton(
            SidebarItemData::glyphFor(section), QString(), compact, SidebarItemData::identifierFor(section));
        item->setSelected(section == selected, false);
        connect(item, &SidebarNavButton::clicked, this, [this, section] {
            if (m_actions.onSelectSection)
                m_actions.onSelectSection(section);
        });
        // Kept by section, so that selection, labels and the compact form can reach each button
        // later.
        m_items.insert(section, item);
        listLayout->addWidget(item);
    }
    // The stretch takes the spare height, so the buttons stay together at the top.
    listLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("local-sidebar-sections"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(m_organization);
    layout->addWidget(m_search);
    layout->addSpacing(4);
    layout->addWidget(scroll, 1);
    // Must come after the layout is installed, since applyForm() works on layout().
    applyForm();
}

// Marks the matching button and clears the others. It does not call onSelectSection, so an owner
// may call it from that very action without a loop.
void AppSidebar::setSelectedSection(DesktopSection section)
{
    m_selected = section;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        it.value()->setSelected(it.key() == section);
}

void AppSidebar::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    applyForm();
}

void AppSidebar::applyForm()
{
    setFixedWidth(m_compact ? compactWidth : wideWidth);
    layout()->setContentsMargins(m_compact ? QMargins(16, 20, 16, 16) : QMargins(16, 20, 16, 16));
    // The cast holds because the constructor installs a QVBoxLayout. Centred, a button keeps its
    // own width in the narrow column; with no alignment it fills the column.
    static_cast<QVBoxLayout*>(layout())->setAlignment(m_organization, m_compact ? Qt::AlignHCenter : Qt::Alignment());
    m_organization->setCompact(m_compact);
    m_search->setCompact(m_compact);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setAlignment(m_search, m_compact ? Qt::AlignHCenter : Qt::Alignment());
    for (SidebarNavButton* item : std::as_const(m_items))
        item->setCompact(m_compact);
}

void AppSidebar::rebuildOrganization()
{
    m_organization->rebuild();
}

void AppSidebar::changeEvent(QEvent* event)
{
    // The table is found through the widget tree, so gaining a parent matters as much as a change
    // of language.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void AppSidebar::retranslate()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    // Every section listed here must have a button from the constructor: value() gives a null
    // pointer for an unknown key, and it is used unchecked.
    for (const SidebarItemData& data : SidebarItemData::items(*texts, m_selected))
        m_items.value(data.section)->setLabel(data.label);
}

void AppSidebar::paintEvent(QPaintEvent*)
{
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), colors.sidebar);
    // Drawn over the fill as a separator at the right edge: at a width of 200 it covers the pixel
    // column 199.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), colors.border);
}

} // namespace corvane::ui

#include "moc_app_sidebar.cpp"
