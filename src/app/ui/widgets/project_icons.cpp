/*
 * Resolves a project's icon URL and builds the square widget that shows it. A blank URL leads
 * straight to a placeholder, otherwise an image widget is built with that placeholder as its
 * fallback. The placeholder shows initials for a known project and a folder glyph when there is
 * none.
 */
#include "project_icons.h"

#include "ui/kit/icon_tile.h"

#include "session/auth_session_service.h"
#include "ui/kit/media_image.h"

#include <QRegularExpression>

namespace corvane::ui {

std::optional<QString> projectIconUrlForProject(const session::AuthSessionService& session, const QString& projectId,
    const QList<session::UserProject>& userProjects)
{
    for (const session::UserProject& project : userProjects) {
        if (project.id != projectId)
            continue;
        const QString url = project.iconUrl.value_or(QString()).trimmed();
        // The first project with the id decides: a missing or blank icon ends the search with no
        // URL.
        if (url.isEmpty())
            return std::nullopt;
        return session.resolveBackendMediaUrl(url);
    }
    return std::nullopt;
}

QWidget* buildProjectIconTile(
    const std::optional<workspace::WorkspaceProject>& project, const std::optional<QString>& iconUrl, int size)
{
    const QString url = iconUrl.value_or(QString()).trimmed();
    if (url.isEmpty())
        return buildProjectIconPlaceholder(project, size);
    // The project is captured by copy, so the factory does not depend on the caller's object
    // staying alive.
    MediaImage* image = buildResolvedProjectIconImage(
        [project, size] { return buildProjectIconPlaceholder(project, size); }, url, size);
    image->setCornerRadius(0.22 * size);
    return image;
}

QWidget* buildProjectIconPlaceholder(const std::optional<workspace::WorkspaceProject>& project, int size)
{
    // Outlined in primary at 18 %.
    const IconTile::Outline outline { &AppColorPalette::primary, 0.18 };
    if (!project)
        return IconTile::withGlyph(QStringLiteral("folder"), qRound(0.5 * size), size, outline);
    return IconTile::withText(projectInitials(project->name(), project->slug()), size, outline);
}

MediaImage* buildResolvedProjectIconImage(std::function<QWidget*()> fallback, const QString& url, int size)
{
    auto* image = new MediaImage(url, size, std::move(fallback));
    image->setFit(MediaImage::Fit::cover);
    return image;
}

QString projectInitials(const QString& name, const QString& slug)
{
    // Only ASCII letters and digits count as word characters; anything else splits, so "Zoë Lab"
    // gives "Zo" and "Lab", hence "ZL".
    static const QRegularExpression separators(QStringLiteral("[^A-Za-z0-9]+"));
    const QString source = name.trimmed().isEmpty() ? slug : name;
    const QStringList parts = source.split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("CV");
    // A single word gives its first two characters: "billing" becomes "BI".
    if (parts.size() == 1)
        return parts.first().left(2).toUpper();
    // Words after the second are ignored: "data-sync tool" becomes "DS".
    return (parts.at(0).left(1) + parts.at(1).left(1)).toUpper();
}

} // namespace corvane::ui
