/*
 * Turns an editor id into the path of its command-line tool by going from cheap file checks to
 * started programs. resolveEditorCli walks the lookup names, and each name gets its complete
 * search, fixed places and then commands, before the next name is tried. The file checks start no
 * process; the command lookup may start two, each under the context's probe limit. A lookup that
 * fails just yields nothing, so the search moves on.
 */
#include "editor_cli_resolver.h"

#include "core/shell_quote.h"
#include "workspace/process/child_process.h"
#include "workspace/process/process_output.h"

#include <QFileInfo>

#include <utility>

namespace corvane::workspace {

EditorCliResolver::EditorCliResolver(ProcessContext context)
    : m_context(std::move(context))
{
}

QCoro::Task<std::optional<QString>> EditorCliResolver::resolveEditorCli(QString editor) const
{
    const QStringList names = editorLookupNames(editor);
    for (const QString& name : names) {
        std::optional<QString> path = co_await resolveEditorCliByName(name);
        if (path)
            co_return path;
    }
    co_return std::nullopt;
}

QStringList EditorCliResolver::editorLookupNames(const QString& editor)
{
    // The order matters: anything found as "antigravity", even through the login shell, wins over
    // a lookup of "antigravity-ide".
    if (editor == QLatin1String("antigravity"))
        return { QStringLiteral("antigravity"), QStringLiteral("antigravity-ide") };
    return { editor };
}

QStringList EditorCliResolver::editorCliCandidates(const QString& name) const
{
    QStringList fixed;
    QStringList candidates;
    if (name == QLatin1String("code")) {
        fixed = { QStringLiteral("/Applications/Visual Studio Code.app/Contents/Resources/app/bin/code"),
            QStringLiteral("/opt/homebrew/bin/code"), QStringLiteral("/usr/local/bin/code") };
    } else if (name == QLatin1String("cursor")) {
        fixed = { QStringLiteral("/Applications/Cursor.app/Contents/Resources/app/bin/cursor"),
            QStringLiteral("/opt/homebrew/bin/cursor"), QStringLiteral("/usr/local/bin/cursor") };
    } else if (name == QLatin1String("antigravity") || name == QLatin1String("antigravity-ide")) {
        // Both names share one candidate list with the -ide tools first in each place, so the
        // first lookup name can already return an antigravity-ide path.
        const QString bundle = QStringLiteral("/Applications/Antigravity IDE.app/Contents/Resources/app/bin/");
        fixed = { bundle + QStringLiteral("antigravity-ide"), bundle + QStringLiteral("antigravity"),
            QStringLiteral("/opt/homebrew/bin/antigravity-ide"), QStringLiteral("/usr/local/bin/antigravity-ide"),
            QStringLiteral("/opt/homebrew/bin/antigravity"), QStringLiteral("/usr/local/bin/antigravity") };
    } else if (name == QLatin1String("code-server")) {
        const QString home = m_context.environmentValue(QStringLiteral("HOME")).value_or(QString());
        // Without HOME the path would start at the root folder as /.local/bin/code-server, so the
        // entry is left out. Being added first, the user's own install is preferred to the ones in
        // fixed.
        if (!home.isEmpty())
            candidates << home + QStringLiteral("/.local/bin/code-server");
        fixed = { QStringLiteral("/opt/homebrew/bin/code-server"), QStringLiteral("/usr/local/bin/code-server") };
    }
    // The fixed places pass through the context's path function, while the HOME entry above is
    // used as it stands. An unknown name leaves both lists empty, which sends the caller straight
    // to the command lookup.
    for (const QString& path : std::as_const(fixed))
        candidates << m_context.path(path);
    return candidates;
}

QCoro::Task<std::optional<QString>> EditorCliResolver::resolveEditorCliByName(QString name) const
{
    const QStringList candidates = editorCliCandidates(name);
    for (const QString& candidate : candidates) {
        // isFile follows symbolic links, so a link in a bin folder counts when its target is a
        // regular file.
        if (QFileInfo(candidate).isFile())
            co_return candidate;
    }
    co_return co_await resolveCommandPath(name);
}

QCoro::Task<std::optional<QString>> EditorCliResolver::resolveCommandPath(QString name) const
{
    const QStringList paths = co_await lookupExecutablePaths(name);
    // "command -v" can print an alias or a bare name instead of a path, so the answer counts only
    // if it names an existing file.
    if (paths.isEmpty() || !QFileInfo(paths.first()).isFile())
        co_return std::nullopt;
    co_return paths.first();
}

QCoro::Task<QStringList> EditorCliResolver::lookupExecutablePaths(QString name) const
{
    // The search path first, then a login shell, which reads the user's
    // profile and so knows what the app's own environment may lack.
    const QList<QPair<QString, QStringList>> lookups {
        { QStringLiteral("which"), { name } },
        { QStringLiteral("sh"), { QStringLiteral("-lc"), QStringLiteral("command -v ") + core::shellQuote(name) } },
    };
    for (const auto& [program, arguments] : lookups) {
        const std::optional<ProcessRun> run
            = co_await tryRunProgram(m_context, program, arguments, m_context.probeLimit());
        // A failed start, a non-zero exit and a timeout all mean "not found here" and lead to the
        // next lookup.
        if (!run || run->exitCode != 0 || run->timedOut)
            continue;
        const QString output = decodeProcessOutput(run->standardOutput);
        // The first non-empty answer ends the search, so the login shell is asked only when
        // "which" gave nothing. The whole output becomes one entry, so the list holds one path at
        // most.
        if (!output.isEmpty())
            co_return QStringList { output };
    }
    co_return QStringList {};
}

} // namespace corvane::workspace
