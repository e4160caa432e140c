#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace corvane::remote {

// A code-server command line rewritten for a one-shot container: the host
// folders it names become mounts, and the arguments name the container
// paths instead.
class CodeServerDockerArguments final {
public:
    // One pass from left to right: the values of "--extensions-dir",
    // "--user-data-dir" and the folder of "--install-extension", and
    // positional host paths in the drive-letter forms that exist, are
    // mounted and rewritten; every other argument passes as it is. A host
    // folder is mounted once, and every argument that names it names that
    // one container path.
    explicit CodeServerDockerArguments(const QStringList& arguments);

    // Host path -> container path, one per host path, in the order of first
    // insertion.
    const QList<QPair<QString, QString>>& mounts() const { return m_mounts; }
    const QStringList& arguments() const { return m_arguments; }

    // "run", "--rm", "-v host:container" per mount, the image, the arguments.
    QStringList dockerRunArguments(const QString& image) const;

    // The last non-empty segment after "\" became "/"; the whole value when
    // there is none.
    static QString baseName(const QString& value);
    // The value without its last segment; "." when it has only one.
    static QString folderOf(const QString& value);

private:
    // The container path of the host path: the one it already has, else
    // the given one, as a new mount.
    QString mount(const QString& hostPath, const QString& containerPath);
    QString mapPositional(const QString& argument);

    QList<QPair<QString, QString>> m_mounts;
    QStringList m_arguments;
};

} // namespace corvane::remote
