/*
 * Turns what the backend says about a repository into a relative folder path with "/" between its
 * parts. localRepositoryRelativePath drives the work: isPackageCloneRepository decides between a
 * single folder and the packages tree, and for the tree localPackageScope and localPackageCategory
 * supply the middle folders. These prefer the repository's own fields and fall back to its Git
 * path, which gitlabPathSegments splits for them. There is no state besides two constant tables,
 * so the same repository gives the same path on every call.
 */
#include "clone_repository_paths.h"

#include <QHash>

namespace corvane::workspace {

namespace {

// Keys match exactly, case included; a tech stack without an entry becomes its own folder name.
// Only "docker-image" and "terraform-module" get a folder that differs from the key.
const QHash<QString, QString>& categoryTable()
{
    static const QHash<QString, QString> table {
        { QStringLiteral("dart-package"), QStringLiteral("dart-package") },
        { QStringLiteral("docker-image"), QStringLiteral("docker") },
        { QStringLiteral("npm"), QStringLiteral("npm") },
        { QStringLiteral("go"), QStringLiteral("go") },
        { QStringLiteral("pypi"), QStringLiteral("pypi") },
        { QStringLiteral("terraform-module"), QStringLiteral("terraform-modules") },
        { QStringLiteral("terraform-provider"), QStringLiteral("terraform-provider") },
    };
    return table;
}

// Keys must be lower case, since localPackageScope lowers the scope before the lookup.
const QHash<QString, QString>& scopeTable()
{
    static const QHash<QString, QString> table {
        { QStringLiteral("public"), QStringLiteral("open-source") },
        { QStringLiteral("open-source"), QStringLiteral("open-source") },
        { QStringLiteral("system"), QStringLiteral("internal-share") },
        { QStringLiteral("internal-share"), QStringLiteral("internal-share") },
        { QStringLiteral("organization"), QStringLiteral("organization") },
        { QStringLiteral("organisation"), QStringLiteral("organization") },
        { QStringLiteral("project"), QStringLiteral("project") },
    };
    return table;
}

} // namespace

QString CloneRepositoryPaths::safePathSegment(const QString& text)
{
    QString segment = text.trimmed();
    // Each character is replaced one for one, so the text keeps its length: "a/b\c" becomes
    // "a-b-c".
    for (QChar& c : segment) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    // Tested after trimming, so " .. " is caught too and becomes "--". Names that merely contain
    // dots, such as ".github", stay as they are.
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
        segment.fill(QLatin1Char('-'));
    return segment;
}

QStringList CloneRepositoryPaths::gitlabPathSegments(const std::optional<QString>& path)
{
    if (!path || path->trimmed().isEmpty())
        return {};
    QString normalized = *path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList segments;
    // Doubled or outer separators leave empty parts, which are dropped: "/acme//shop\web" gives
    // "acme", "shop", "web".
    for (const QString& part : normalized.split(QLatin1Char('/'))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            segments.append(trimmed);
    }
    return segments;
}

bool CloneRepositoryPaths::isPackageCloneRepository(const ProjectCloneRepository& repository)
{
    // Both tests are exact and case-sensitive, and a missing component type equals no text. A
    // segment must be "packages" as a whole; "my-packages" does not count.
    return repository.componentType() == std::optional<QString>(QStringLiteral("package"))
        || gitlabPathSegments(repository.gitlabPath()).contains(packagesFolder);
}

QString CloneRepositoryPaths::localPackageScope(const ProjectCloneRepository& repository)
{
    const QString scope = repository.readAccessScope().value_or(QString()).trimmed().toLower();
    // A known scope wins over the path. A missing or unknown one falls through to the path's first
    // segment.
    if (const auto found = scopeTable().constFind(scope); found != scopeTable().cend())
        return *found;
    const QStringList segments = gitlabPathSegments(repository.gitlabPath());
    if (segments.isEmpty())
        return QStringLiteral("project");
    const QString first = segments.first().toLower();
    // A prefix is enough here: a path starting with "open-source-tools/" gives "open-source". A
    // first segment that fits neither prefix gives "project".
    if (first.startsWith(QLatin1String("open-source")))
        return QStringLiteral("open-source");
    if (first.startsWith(QLatin1String("internal-share")))
        return QStringLiteral("internal-share");
    return QStringLiteral("project");
}

QString CloneRepositoryPaths::localPackageCategory(const ProjectCloneRepository& repository)
{
    const QString techStack = repository.techStack().value_or(QString()).trimmed();
    // Table values are used as they stand, while an unlisted stack is made one folder name first:
    // "docker-image" gives "docker", "rust/wasm" gives "rust-wasm".
    if (!techStack.isEmpty())
        return categoryTable().value(techStack, safePathSegment(techStack));
    const QStringList segments = gitlabPathSegments(repository.gitlabPath());
    // The first "packages" segment counts, and the segment after it is the category:
    // "acme/packages/npm/ui" gives "npm". With no such segment, or with nothing after it, the
    // category is "misc".
    const qsizetype packages = segments.indexOf(packagesFolder);
    if (packages < 0 || packages == segments.size() - 1)
        return QStringLiteral("misc");
    return safePathSegment(segments.at(packages + 1));
}

QString CloneRepositoryPaths::localRepositoryRelativePath(const ProjectCloneRepository& repository)
{
    const QString name = safePathSegment(repository.name());
    if (!isPackageCloneRepository(repository))
        return name.isEmpty() ? repository.name() : name;
    // Example: component type "package", scope "system", tech stack "docker-image" and name "api"
    // give "packages/internal-share/docker/api".
    return QStringList { packagesFolder, localPackageScope(repository), localPackageCategory(repository), name }.join(
        QLatin1Char('/'));
}

QString CloneRepositoryPaths::resolveGitlabGroupPathForClone(
    const QString& groupPath, const QString& organizationSlug, const QString& projectSlug)
{
    const QString group = groupPath.trimmed();
    if (!group.isEmpty())
        return group;
    const QString organization = organizationSlug.trimmed();
    const QString project = projectSlug.trimmed();
    // Both slugs are needed, since one alone would leave an empty part in the path. Blank slugs
    // count as missing.
    if (organization.isEmpty() || project.isEmpty())
        return QString();
    return QStringLiteral("orgs-local/") + organization + QLatin1Char('/') + project;
}

} // namespace corvane::workspace
