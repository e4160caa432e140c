/*
 * Shows an organization's image in a fixed square, or a glyph tile in its place. The choice is
 * made once in the constructor: an empty URL gives the tile directly, otherwise the image widget
 * receives a factory for the same tile.
 */
#include "organization_logo.h"

#include "ui/kit/icon_tile.h"

#include "session/auth_session_service.h"
#include "ui/kit/media_image.h"

#include <QVBoxLayout>

namespace corvane::ui {

OrganizationLogo::OrganizationLogo(const session::AuthSessionService& session,
    const session::UserOrganization& organization, int size, QWidget* parent)
    : QWidget(parent)
    , m_logoUrl(session.resolveBackendMediaUrl(organization.logoUrl))
{
    setObjectName(QStringLiteral("organization-logo"));
    setFixedSize(size, size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_logoUrl.isEmpty()) {
        layout->addWidget(fallback(size));
        // m_image stays null on this path, which showsFallback() reads as the tile being shown.
        return;
    }
    // The size is captured by value because the factory can be called after the constructor has
    // returned.
    m_image = new MediaImage(m_logoUrl, size, [size] { return fallback(size); });
    m_image->setFit(MediaImage::Fit::cover);
    m_image->setCornerRadius(0.22 * size);
    layout->addWidget(m_image);
}

QWidget* OrganizationLogo::fallback(int size)
{
    // A building glyph, outlined in the border colour.
    IconTile* tile
        = IconTile::withGlyph(QStringLiteral("business"), qRound(0.52 * size), size, { &AppColorPalette::border, 1.0 });
    tile->setObjectName(QStringLiteral("organization-logo-fallback"));
    return tile;
}

bool OrganizationLogo::showsFallback() const
{
    // The null test must come first; only an existing image can be asked about its own fallback.
    return !m_image || m_image->showsFallback();
}

} // namespace corvane::ui

#include "moc_organization_logo.cpp"
