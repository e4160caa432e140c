/*
 * Shows an organization's logo in a fixed square. The session resolves the logo address once, at
 * construction, and the widget then holds either a covering image or the drawn fallback tile.
 */
#include "organization_logo.h"

#include "organization_logo_fallback.h"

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
        layout->addWidget(new OrganizationLogoFallback(size));
        return;
    }
    // Size is captured by value, so the factory stays valid when it runs after this constructor
    // has returned.
    m_image = new MediaImage(m_logoUrl, size, [size] { return new OrganizationLogoFallback(size); });
    m_image->setFit(MediaImage::Fit::cover);
    m_image->setCornerRadius(0.22 * size);
    layout->addWidget(m_image);
}

bool OrganizationLogo::showsFallback() const
{
    // Without a logo address the constructor creates no image, which counts as the fallback.
    return !m_image || m_image->showsFallback();
}

} // namespace corvane::ui
