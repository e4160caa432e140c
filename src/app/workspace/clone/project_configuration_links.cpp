/*
 * Mirrors the entries of a project's local-configuration folder into the project folder as
 * relative symbolic links. linkLocalConfigurationEntries drives a run: it clears obsolete links,
 * lists and sorts the entries, then makes each link after removing an old one of that name. Only
 * links are deleted, so a real file or folder in the way blocks the run instead of being lost. No
 * state is kept between calls; outcomes go to the log and the returned 0 or 1.
 */
#include "project_configuration_links.h"

#include "core/app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace corvane::workspace {

namespace {

const QStringList obsoleteLinks { QStringLiteral("scripts") };
// "scripts" stands in both lists: its old link is deleted, and an entry of that name gets no new
// one.
const QStringList neverLinked { QStringLiteral(".git"), QStringLiteral("scripts") };

QString linkTarget(const QString& name)
{
    // Resolved from the folder that holds the link, so the links still work after the project
    // folder is moved.
    return ProjectConfigurationLinks::folderName + QLatin1Char('/') + name;
}

} // namespace

QString ProjectConfigurationLinks::basename(const QString& path)
{
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normalized.section(QLatin1Char('/'), -1);
}

bool ProjectConfigurationLinks::removeExistingConfigurationLink(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        QFile link(path);
        if (!link.remove())
            throw core::AppException(link.errorString());
        return true;
    }
    // exists() would follow a link, but links were handled above, so false here means the path is
    // free.
    return !info.exists();
}

bool ProjectConfigurationLinks::createProjectConfigurationSymlink(const QString& name, const QString& projectPath)
{
    const QString linkPath = projectPath + QLatin1Char('/') + name;
    if (!removeExistingConfigurationLink(linkPath))
        return false;
    QFile target(linkTarget(name));
    if (!target.link(linkPath))
        throw core::AppException(target.errorString());
    return true;
}

void ProjectConfigurationLinks::removeObsoleteProjectConfigurationLinks(const Log& log, const QString& projectPath)
{
    for (const QString& name : obsoleteLinks) {
        const QString path = projectPath + QLatin1Char('/') + name;
        if (!QFileInfo(path).isSymLink())
            continue;
        QFile link(path);
        if (link.remove())
            log(QStringLiteral("Entfernt: veralteter Link ") + name);
        else
            log(QStringLiteral("Veralteter Link %1 konnte nicht entfernt werden: %2").arg(name, link.errorString()));
    }
}

int ProjectConfigurationLinks::linkLocalConfigurationEntries(const Log& log, const QString& projectPath)
{
    const QString folder = projectPath + QLatin1Char('/') + folderName;
    if (!QFileInfo(folder).isDir()) {
        log(QStringLiteral("local-configuration nicht gefunden – Links werden übersprungen."));
        return 0;
    }
    // Comes before the check for an empty list, so the old link goes even when there is nothing to
    // link. A failure in there is logged and does not change the result.
    removeObsoleteProjectConfigurationLinks(log, projectPath);

    QStringList names;
    const QDir::Filters filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& entry : QDir(folder).entryList(filter, QDir::Unsorted)) {
        const QString name = basename(entry);
        if (!name.isEmpty() && !neverLinked.contains(name))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    if (names.isEmpty()) {
        log(QStringLiteral("Keine Einträge in local-configuration gefunden."));
        return 0;
    }

    bool failed = false;
    // An exception costs only its own entry, while a blocked name ends the loop. With a, b and c:
    // if b throws, c is still linked; if b is a real folder, c is not. Both cases return 1, and
    // the link for a stays.
    for (const QString& name : names) {
        try {
            if (!createProjectConfigurationSymlink(name, projectPath)) {
                log(QStringLiteral("Abbruch: %1/%2 existiert bereits und ist kein Link.").arg(projectPath, name));
                failed = true;
                break;
            }
            log(QStringLiteral("OK %1 -> %2").arg(name, linkTarget(name)));
        } catch (...) {
            log(QStringLiteral("Link fehlgeschlagen für %1: %2")
                    .arg(name, core::describeException(std::current_exception())));
            failed = true;
        }
    }
    return failed ? 1 : 0;
}

} // namespace corvane::workspace
