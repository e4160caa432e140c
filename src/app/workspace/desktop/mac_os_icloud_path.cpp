/*
 * Decides whether a path lies below the synced-folder marker, first from the text as given and
 * then from the path with its symbolic links resolved. The embedded Swift program does the
 * resolving as a child process under the probe time limit; where it gives no usable output, Qt's
 * file-system calls work out the path instead. isICloudSyncedPath reaches both ways through
 * resolveCanonicalPath.
 */
#include "mac_os_icloud_path.h"

#include "core/home_directory.h"
#include "workspace/process/child_process.h"

#include <QDir>
#include <QFileInfo>

namespace corvane::workspace {

namespace {

// Expands a leading "~", treats the argument as a folder path and prints its
// canonical form: symbolic links resolved when something exists there,
// otherwise the resolved parent followed by the last component.
const QString canonicalPathProgram = QStringLiteral(R"swift(import Foundation
let argument = CommandLine.arguments.count > 1 ? CommandLine.arguments[1] : ""
let expanded = (argument as NSString).expandingTildeInPath
let url = URL(fileURLWithPath: expanded, isDirectory: true)
if FileManager.default.fileExists(atPath: url.path) {
    print(url.resolvingSymlinksInPath().path)
} else {
    let parent = url.deletingLastPathComponent()
    if parent.path.isEmpty {
        print(url.standardizedFileURL.path)
    } else {
        print(parent.resolvingSymlinksInPath().appendingPathComponent(url.lastPathComponent).path)
    }
}
)swift");

// Handles a bare "~" and a leading "~/"; a form such as "~name/x" comes back unchanged. mid(1)
// keeps the slash, so with the home "/Users/a" the path "~/Docs" becomes "/Users/a/Docs".
QString expandLeadingTilde(const QString& path)
{
    if (path == QStringLiteral("~"))
        return core::homeDirectory();
    if (path.startsWith(QStringLiteral("~/")))
        return core::homeDirectory() + path.mid(1);
    return path;
}

} // namespace

MacOsICloudPath::MacOsICloudPath(ProcessContext context)
    : m_context(std::move(context))
    , m_probeTimeLimit(m_context.probeLimit())
{
}

QCoro::Task<bool> MacOsICloudPath::isICloudSyncedPath(QString path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    // A path that already spells out the marker is settled by its text, which saves starting a
    // child process.
    if (trimmed.contains(syncedFolderMarker))
        co_return true;
    const std::optional<QString> canonical = co_await resolveCanonicalPath(trimmed);
    const bool synced = canonical && !canonical->isEmpty() && canonical->contains(syncedFolderMarker);
    co_return synced;
}

QCoro::Task<std::optional<QString>> MacOsICloudPath::resolveCanonicalPath(QString path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    // GCC 12 miscompiles braced lists inside co_await expressions: build the
    // argument list first.
    const QStringList arguments { QStringLiteral("-e"), canonicalPathProgram, trimmed };
    const std::optional<ProcessRun> result = co_await tryRunProgram(
        m_context, m_context.path(QStringLiteral("/usr/bin/swift")), arguments, m_probeTimeLimit);
    // No result, a failed run and blank output all fall through to the file-system fallback.
    if (result && result->succeeded()) {
        const QString output = decodeOutput(result->standardOutput).trimmed();
        if (!output.isEmpty())
            co_return output;
    }
    co_return resolveCanonicalPathFallback(trimmed);
}

QString MacOsICloudPath::decodeOutput(const QByteArray& output)
{
    return QString::fromUtf8(output);
}

QString MacOsICloudPath::resolveCanonicalPathFallback(const QString& path)
{
    const QString expanded = expandLeadingTilde(path);
    const QFileInfo info(expanded);
    const QString absolute = info.absoluteFilePath();
    if (info.isDir()) {
        const QString resolved = info.canonicalFilePath();
        // canonicalFilePath is empty when nothing exists at the path, which can happen if the
        // folder vanishes after the isDir test.
        return resolved.isEmpty() ? absolute : resolved;
    }
    // Not an existing folder: the links of the parent are resolved and the last component is put
    // back unresolved. With "/tmp/link" pointing to "/data", "/tmp/link/new" becomes "/data/new".
    const QFileInfo parent(info.absolutePath());
    if (parent.isDir()) {
        const QString resolvedParent = parent.canonicalFilePath();
        if (resolvedParent.isEmpty())
            return absolute;
        const QString lastPart = expanded.section(QLatin1Char('/'), -1);
        // The root already ends in a slash; joining it like other parents would give "//new".
        return resolvedParent == QStringLiteral("/") ? QLatin1Char('/') + lastPart
                                                     : resolvedParent + QLatin1Char('/') + lastPart;
    }
    return absolute;
}

} // namespace corvane::workspace
