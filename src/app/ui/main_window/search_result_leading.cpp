/*
 * Builds the picture in front of a quick-search result from its target. The constructor stores the
 * glyph first, then puts exactly one child into the fixed square, testing project before
 * organization and falling back to a glyph tile.
 */
#include "search_result_leading.h"

#include "sidebar_item_data.h"
#include "ui/kit/icon_tile.h"
#include "ui/widgets/organization_logo.h"
#include "ui/widgets/project_icons.h"

#include <QVBoxLayout>

namespace corvane::ui {

SearchResultLeading::SearchResultLeading(
    const session::AuthSessionService& session, const SearchTarget& target, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyphFor(target))
{
    setFixedSize(size, size);
    auto* layout = new QVBoxLayout(this);
    // Without margins the child, built at the same size, fills the square.
    layout->setContentsMargins(0, 0, 0, 0);
    if (target.project)
        layout->addWidget(buildProjectIconTile(target.project, target.iconUrl, size));
    else if (target.organization)
        layout->addWidget(new OrganizationLogo(session, *target.organization, size));
    else
        layout->addWidget(IconTile::withGlyph(m_glyph, 18, size, { &AppColorPalette::primary, 0.18 }));
}

QString SearchResultLeading::glyphFor(const SearchTarget& target)
{
    if (target.project || target.organization)
        return {};
    // Comes before the section, since the documentation target carries the settings section and
    // would otherwise get that section's glyph.
    if (target.isDocs)
        return QStringLiteral("menu_book");
    return SidebarItemData::glyphFor(target.section);
}

} // namespace corvane::ui

#include "moc_search_result_leading.cpp"
