#pragma once

#include "session/user_organization.h"

#include <QWidget>

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

class MediaImage;

// An organization's logo in a rounded square (corner radius 0.22 x size),
// or the fallback tile with a building glyph when it has no logo or the logo
// cannot be loaded.
class OrganizationLogo final : public QWidget {
    Q_OBJECT
public:
    OrganizationLogo(const session::AuthSessionService& session, const session::UserOrganization& organization,
        int size, QWidget* parent = nullptr);

    // The resolved logo URL; empty when the organization has none.
    const QString& logoUrl() const { return m_logoUrl; }
    // True while the fallback tile shows (no logo, or it failed to load).
    bool showsFallback() const;

private:
    static QWidget* fallback(int size);

    QString m_logoUrl;
    MediaImage* m_image = nullptr;
};

} // namespace corvane::ui
