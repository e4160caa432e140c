#include "folder_look.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace corvane::workspace {

FolderLook::FolderLook(qsizetype entries)
    : m_entriesLeft(entries)
{
}

std::optional<QList<FolderLook::Folder>> FolderLook::folders(const QString& folder)
{
    if (!QDir(folder).isReadable())
        return std::nullopt;
    QList<Folder> found;
    // Spent: the folder is not even opened.
    if (m_entriesLeft <= 0) {
        m_reachedTheBound = true;
        return found;
    }
    // The entry types come from the listing itself: nothing is looked up
    // through a link.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        if (m_entriesLeft <= 0) {
            m_reachedTheBound = true;
            break;
        }
        --m_entriesLeft;
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (entry.isSymLink())
            found.append({ entry.filePath(), entry.fileName(), true });
        else if (entry.isDir())
            found.append({ entry.filePath(), entry.fileName(), false });
    }
    return found;
}

} // namespace corvane::workspace
