#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

// A Git configuration file that git itself writes at the same time (the
// user's ~/.gitconfig), written the way git writes it: the lock file beside
// the file (for a link, beside its target, as git resolves it) taken with an
// exclusive create, the file read only while holding it, the new text
// written into the lock file and renamed over the file. A git that finds the
// lock taken gives up at once, so the lock is held only for those few steps,
// all in one go (no wait of the event loop in between).
class GitConfigFile final {
public:
    // The file the path names, its links followed as git's lock follows
    // them (at most five; a relative one put in the place of the last part
    // of the path before it, its text kept: a ".." in it is the kernel's to
    // resolve, from the folder the way really leads to): the one that is
    // written, and beside which the lock lies.
    static QString resolvedPath(const QString& path);
    // The resolved file with its folder as the kernel finds it: no link and
    // no ".." in it (a missing folder and those below it as they stand).
    // "" where the kernel finds no folder for it (a ".." after a missing
    // folder, links in a circle).
    static QString physicalPath(const QString& path);
    // Every path whose change makes the path name another file: the path,
    // each link on the way to the resolved file (as resolvedPath() follows
    // them) and the resolved file itself, and every name the kernel looks
    // up on the way to any of these, a link (followed in turn), a real
    // folder or a missing one. Each is a name in the folder it really lies
    // in (no link and no ".." before it), so a watch of these names sees
    // any link of the way re-pointed.
    static QStringList pathsOnTheWay(const QString& path);
    // The largest file read: a real configuration takes a few KiB.
    static constexpr qint64 largestFile = 16 * 1024 * 1024;
    // The bytes of the resolved file; none when it does not exist. Raises
    // core::AppException when it cannot be read, is no regular file (a FIFO
    // or a device, whose open or read would wait or never end: refused at
    // once, unread) or is larger than largestFile.
    static std::optional<QByteArray> read(const QString& path);
    // The lock file beside the resolved file: its physical path with
    // ".lock"; "" where it has none.
    static QString lockPath(const QString& path);

    enum class Outcome {
        // The new text is in place.
        written,
        // Another writer (a git) holds the lock: the file is its to change.
        lockTaken,
        // The file's text is no longer the one expected: a change of its
        // own, which its writer's event announces.
        changed,
    };
    // Replaces the text of the file at the path (through its links) with the
    // new text, when it still holds the expected text (none: no file). The
    // new file keeps the old one's permission bits. Raises
    // core::AppException when the file cannot be read or written (the old
    // file then stays, and the lock is gone).
    static Outcome replace(const QString& path, const std::optional<QByteArray>& expected, const QByteArray& text);
};

} // namespace corvane::workspace
