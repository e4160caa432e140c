/*
 * Turns a code-server command line into the arguments of a "docker run". The constructor does all
 * the work in one pass: it sends each host folder it recognises through mount(), which records the
 * pair or finds the earlier one, and appends the rewritten argument to a second list.
 * dockerRunArguments() then only joins the two lists around the image name, so it can be called
 * repeatedly with the same result.
 */
#include "code_server_docker_arguments.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace corvane::remote {

namespace {

const QString extensionsDir = QStringLiteral("--extensions-dir");
const QString userDataDir = QStringLiteral("--user-data-dir");
const QString installExtension = QStringLiteral("--install-extension");

// The two absolute forms of drive-letter file systems: "C:\..." or "C:/...",
// and "\\server\share".
bool isDriveLetterHostPath(const QString& text)
{
    // The doubled escapes leave the pattern ^[A-Za-z]:[\\/], so "C:\a" and "C:/a" match, while
    // "C:a" and "/a" do not.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return drive.match(text).hasMatch() || text.startsWith(QLatin1String("\\\\"));
}

QString volumeHostPath(const QString& hostPath)
{
    QString path = hostPath.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

} // namespace

CodeServerDockerArguments::CodeServerDockerArguments(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        // An option that stands last has no value to take. It falls through to the "-" branch
        // below and passes unchanged, so ++i never runs past the end.
        if (hasValue && (argument == extensionsDir || argument == userDataDir)) {
            const QString container = mount(arguments.at(++i),
                argument == extensionsDir ? QStringLiteral("/extensions") : QStringLiteral("/userdata"));
            m_arguments << argument << container;
        } else if (hasValue && argument == installExtension) {
            const QString value = arguments.at(++i);
            // The file itself is not mounted, only its folder: "C:\ext\a.vsix" mounts "C:\ext" and
            // becomes "/vsix/a.vsix". The returned path is used rather than the literal because
            // the folder may already have a mount under another name.
            const QString container = mount(folderOf(value), QStringLiteral("/vsix"));
            m_arguments << argument << container + QLatin1Char('/') + baseName(value);
        } else if (argument.startsWith(QLatin1Char('-'))) {
            m_arguments << argument;
        } else {
            m_arguments << mapPositional(argument);
        }
    }
}

QStringList CodeServerDockerArguments::dockerRunArguments(const QString& image) const
{
    QStringList command { QStringLiteral("run"), QStringLiteral("--rm") };
    for (const auto& [host, container] : m_mounts)
        command << QStringLiteral("-v") << volumeHostPath(host) + QLatin1Char(':') + container;
    // Docker reads its own options only before the image; what follows goes to the container, so
    // the mounts must come first.
    command << image << m_arguments;
    return command;
}

QString CodeServerDockerArguments::baseName(const QString& value)
{
    QString slashed = value;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList segments = slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return segments.isEmpty() ? value : segments.last();
}

QString CodeServerDockerArguments::folderOf(const QString& value)
{
    QString path = value;
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    // lastIndexOf gives -1 for a separator that does not occur, so the larger index is the last
    // separator of either kind, or -1 when there is none.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0)
        return QStringLiteral(".");
    // Cutting at index 0 would leave an empty text, so "/a" keeps its root and gives "/".
    if (cut == 0)
        return path.left(1);
    return path.left(cut);
}

QString CodeServerDockerArguments::mount(const QString& hostPath, const QString& containerPath)
{
    // Host paths are compared as exact text, so two spellings of one folder count as two.
    for (const auto& [host, container] : m_mounts) {
        if (host == hostPath)
            return container;
    }
    m_mounts.append({ hostPath, containerPath });
    return containerPath;
}

QString CodeServerDockerArguments::mapPositional(const QString& argument)
{
    // The trimmed text is used for the tests and the mount, but an argument that is not mapped
    // goes back with its spaces.
    const QString path = argument.trimmed();
    if (!isDriveLetterHostPath(path))
        return argument;
    const QFileInfo info(path);
    if (info.isDir()) {
        return mount(path, QStringLiteral("/home/coder/workspace"));
    }
    if (!info.isFile())
        return argument;
    const bool workspaceFile = path.endsWith(QLatin1String(".code-workspace"), Qt::CaseInsensitive);
    const QString container = workspaceFile ? QStringLiteral("/workspace-root") : QStringLiteral("/workspace-files");
    return mount(folderOf(path), container) + QLatin1Char('/') + baseName(path);
}

} // namespace corvane::remote
