/*
 * Shows the square mark at the start of a search result in one of two ways. A project or an
 * organization gets a child widget that fills the square; other targets get a glyph name, which
 * the paint handler draws on a rounded tile. The choice is made once, at construction, and an
 * empty glyph name tells the paint handler to leave the square to the child.
 */
#include "search_result_leading.h"

#include "organization_logo.h"
#include "project_icons.h"

#include "ui/kit/icon_font.h"
#include "ui/theme/app_colors.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvane::ui {

SearchResultLeading::SearchResultLeading(
    const session::AuthSessionService& session, const SearchTarget& target, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyphFor(target))
{
    setFixedSize(size, size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A target with both a project and an organization shows the project.
    if (target.project)
        layout->addWidget(buildProjectIconTile(target.project, target.iconUrl, size));
    else if (target.organization)
        layout->addWidget(new OrganizationLogo(session, *target.organization, size));
}

QString SearchResultLeading::glyphFor(const SearchTarget& target)
{
    if (target.project || target.organization)
        return {};
    if (target.isDocs)
        return QStringLiteral("menu_book");
    // There is no default case, so compilers can warn when a section is added without a glyph; the
    // return below covers values outside the list.
    switch (target.section) {
    case DesktopSection::projects:
        return QStringLiteral("folder_copy");
    case DesktopSection::remoteDevelopment:
        return QStringLiteral("terminal");
    case DesktopSection::devSetup:
        return QStringLiteral("build_circle");
    case DesktopSection::settings:
        return QStringLiteral("settings");
    }
    return {};
}

void SearchResultLeading::paintEvent(QPaintEvent*)
{
    if (m_glyph.isEmpty())
        return;
    const AppColorPalette& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = colors.primary;
    outline.setAlphaF(0.18F);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(colors.primarySoft);
    const qreal radius = 0.22 * size;
    // A pen 1 wide is centred on its path, so the half-pixel inset puts the outline on whole
    // pixels inside the widget.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), radius, radius);
    constexpr int glyphSize = 18;
    // The pixmap is asked for at the screen's pixel ratio to stay sharp, and centred: a size of 40
    // would leave (40 - 18) / 2 = 11 on each side.
    painter.drawPixmap(QRect((size - glyphSize) / 2, (size - glyphSize) / 2, glyphSize, glyphSize),
        IconFont::pixmap(m_glyph, colors.primary, glyphSize, devicePixelRatioF()));
}

} // namespace corvane::ui
