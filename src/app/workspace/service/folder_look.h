#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corvane::workspace {

// One look at a project's folders, which reads a bounded number of folder
// entries in all: it runs on the event loop, while requests and the window
// wait, and a project folder may hold a dependency tree or a link to a
// large folder. Links are reported as links and never listed through.
class FolderLook final {
public:
    struct Folder {
        QString path; // the folder's path joined with the name
        QString name;
        // A link (to a folder or to anything else: not looked through).
        bool isLink = false;
    };

    explicit FolderLook(qsizetype entries);

    // The folders directly inside the folder, hidden ones and links
    // included, in listing order, as far as the entries left reach (files
    // count as entries read too). None when the folder cannot be listed.
    std::optional<QList<Folder>> folders(const QString& folder);
    // Whether a listing stopped at the bound.
    bool hasReachedTheBound() const { return m_reachedTheBound; }

private:
    qsizetype m_entriesLeft;
    bool m_reachedTheBound = false;
};

} // namespace corvane::workspace
