#include "repository_folder_finder.h"

#include "core/app_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace corvane::workspace {

namespace {

QString withSlashes(const QString& path)
{
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normalized;
}

QString lastSegment(const QString& path)
{
    return withSlashes(path).section(QLatin1Char('/'), -1);
}

class Visitor final {
public:
    explicit Visitor(const QString& projectFolder)
        : m_projectFolder(projectFolder)
    {
    }

    void visit(const QString& folder)
    {
        // A link back to a folder being searched would lead round in circles.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (m_searching.contains(canonical))
            return;
        m_searching.insert(canonical);
        searchEntries(folder);
        m_searching.remove(canonical);
    }

    QStringList found;

private:
    void searchEntries(const QString& folder)
    {
        const QDir directory(folder);
        if (!directory.isReadable())
            throw core::AppException(QStringLiteral("Der Ordner %1 konnte nicht gelesen werden.").arg(folder));
        const QFileInfoList entries
            = directory.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
        for (const QFileInfo& entry : entries) {
            const QString path = folder + QLatin1Char('/') + entry.fileName();
            const QString name = lastSegment(path);
            if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
                continue;
            if (name == QStringLiteral("local-configuration")) {
                found.append(path);
            } else if (isBelowPackages(path)) {
                if (RepositoryFolderFinder::hasGitFolder(path))
                    found.append(path);
                else
                    visit(path);
            } else {
                found.append(path);
            }
        }
    }

    // Only the segments below the project folder count: a workspace that
    // itself lies below a folder named "packages" changes nothing.
    bool isBelowPackages(const QString& path) const
    {
        const QStringList segments
            = RepositoryFolderFinder::relativePath(path, m_projectFolder).split(QLatin1Char('/'));
        return segments.contains(QStringLiteral("packages"));
    }

    QString m_projectFolder;
    QSet<QString> m_searching;
};

} // namespace

QStringList RepositoryFolderFinder::find(const QString& projectFolder)
{
    Visitor visitor(projectFolder);
    visitor.visit(projectFolder);
    QStringList found = visitor.found;
    std::sort(found.begin(), found.end(), [&projectFolder](const QString& left, const QString& right) {
        return relativePath(left, projectFolder) < relativePath(right, projectFolder);
    });
    return found;
}

QString RepositoryFolderFinder::relativePath(const QString& path, const QString& projectFolder)
{
    const QString normalized = withSlashes(path);
    const QString prefix = withSlashes(projectFolder) + QLatin1Char('/');
    if (normalized.startsWith(prefix))
        return normalized.mid(prefix.size());
    return lastSegment(normalized);
}

bool RepositoryFolderFinder::hasGitFolder(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("/.git")).isDir();
}

} // namespace corvane::workspace
