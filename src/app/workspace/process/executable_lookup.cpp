/*
 * Finds out where a tool lives on this machine, or whether it is there at all. A tool id enters
 * through toolIsInstalled or resolveToolPath, which send Chrome and the two desktop apps down
 * paths of their own and the rest to resolveExecutable. That one walks an ordered list of known
 * places and then asks "which"; the first hit wins, so the order of a list is the order of
 * preference. On macOS, Spotlight is the last resort for Codex and Chrome. The methods share the
 * ProcessContext, which supplies environment, system paths and probe limit, and they store no
 * result, so a new call looks again.
 */
#include "executable_lookup.h"

#include "child_process.h"
#include "homebrew_shell.h"
#include "process_output.h"

#include "core/home_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <utility>

namespace corvane::workspace {

namespace {

// Outside macOS the id is also the executable's name and the base of the desktop entry, here
// claude-desktop.desktop.
const QString claudeDesktopId = QStringLiteral("claude-desktop");
const QString codexDesktopId = QStringLiteral("codex-desktop");
// Used twice: to check a bundle found by its path, and to ask Spotlight when no such bundle fits.
const QString codexBundleId = QStringLiteral("com.openai.codex");
const QString chromeBundlePath = QStringLiteral("/Applications/Google Chrome.app");

bool fileExists(const QString& path)
{
    // A link counts when it leads to a file; a folder with the tool's name does not count.
    return QFileInfo(path).isFile();
}

QStringList nonEmptyLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// The first non-empty line a Spotlight query printed, within the probe
// limit; none when mdfind failed or found nothing. Raises ProcessStartError
// as runChildProcess does.
QCoro::Task<std::optional<QString>> firstSpotlightHit(ProcessContext context, QString mdfind, QStringList arguments)
{
    // The parameters come by value because the coroutine can suspend here, and references to a
    // caller's temporaries might not live until it resumes.
    const ProcessRun run = co_await runChildProcess(context, mdfind, arguments, context.probeLimit());
    if (!run.succeeded())
        co_return std::nullopt;
    const QStringList lines = nonEmptyLines(decodeProcessOutput(run.standardOutput));
    if (lines.isEmpty())
        co_return std::nullopt;
    co_return lines.first();
}

} // namespace

// Lists where the idea launcher may be, without testing that it is there: the caller tries the
// paths in order. For the system's applications folder and then the user's own, the four usual
// bundle names come first, then whatever else the folder holds under a similar name; the Toolbox
// script comes last.
QStringList macosJetBrainsIdeaCandidates(const QString& home, const PathJoin& join, const core::SystemPaths& paths)
{
    QStringList candidates;
    QSet<QString> seen;
    const auto add = [&](const QString& path) {
        // The folder scan below meets the usual bundles again: an installed "IntelliJ IDEA.app" is
        // added by its fixed name first, and the second, equal path is dropped here, so it keeps
        // its earlier place.
        if (!seen.contains(path)) {
            seen.insert(path);
            candidates.append(path);
        }
    };
    const QStringList bundles = {
        QStringLiteral("IntelliJ IDEA.app"),
        QStringLiteral("IntelliJ IDEA Ultimate.app"),
        QStringLiteral("IntelliJ IDEA CE.app"),
        QStringLiteral("IntelliJ IDEA Community Edition.app"),
    };
    const QString contents = QStringLiteral("Contents");
    const QString macOs = QStringLiteral("MacOS");
    const QString idea = QStringLiteral("idea");
    for (const QString& root :
        { paths.path(QStringLiteral("/Applications")), join({ home, QStringLiteral("Applications") }) }) {
        for (const QString& bundle : bundles)
            add(join({ root, bundle, contents, macOs, idea }));
        const QDir folder(root);
        if (!folder.exists())
            continue;
        for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString lower = name.toLower();
            // Catches names outside the fixed list, such as "IntelliJ IDEA 2.app", whatever their
            // case. The path is built from the name as the folder spells it, not from the lowered
            // copy.
            if (lower.startsWith(QStringLiteral("intellij idea")) && lower.endsWith(QStringLiteral(".app")))
                add(join({ root, name, contents, macOs, idea }));
        }
    }
    add(join({ home, QStringLiteral("Library"), QStringLiteral("Application Support"), QStringLiteral("JetBrains"),
        QStringLiteral("Toolbox"), QStringLiteral("scripts"), idea }));
    return candidates;
}

ExecutableLookup::ExecutableLookup(ProcessContext context)
    : m_context(std::move(context))
{
}

QString ExecutableLookup::homeDirectory() const
{
    return core::homeDirectoryFrom(m_context.environmentValue(QStringLiteral("HOME")));
}

QStringList ExecutableLookup::unixBrewBinDirectories() const
{
    return HomebrewShell::binFolders(m_context.paths(), homeDirectory());
}

// Lists the places to try for a tool, best first, with hardly any check that they exist. Blocks
// before the Homebrew folders take precedence over a copy there or in /usr/bin; blocks after them
// are fallbacks. Moving a block therefore changes which of two installed copies is used. For
// docker the order is ~/.docker/bin, the app bundle, the Homebrew folders, /usr/bin, /bin and last
// the asdf shim.
QStringList ExecutableLookup::knownExecutableCandidates(const QString& toolId) const
{
    const QString home = homeDirectory();
    const auto homePath = [&](const QStringList& parts) { return joinAll(QStringList { home } + parts); };
    QStringList candidates;

    if (toolId == QLatin1String("docker")) {
        candidates << homePath({ QStringLiteral(".docker"), QStringLiteral("bin"), QStringLiteral("docker") })
                   << systemPath(QStringLiteral("/Applications/Docker.app/Contents/Resources/bin/docker"));
    }
    if (toolId == QLatin1String("cv")) {
        candidates << homePath({ QStringLiteral(".local"), QStringLiteral("bin"), QStringLiteral("cv") })
                   << homePath({ QStringLiteral("go"), QStringLiteral("bin"), QStringLiteral("cv") });
        const QString goPath = m_context.environmentValue(QStringLiteral("GOPATH")).value_or(QString()).trimmed();
        // Without this test an unset or blank GOPATH would yield the path /bin/cv, which belongs
        // to the system and not to a Go folder.
        if (!goPath.isEmpty())
            candidates << joinAll({ goPath, QStringLiteral("bin"), QStringLiteral("cv") });
    }
    if (toolId == QLatin1String("asdf")) {
        candidates << homePath({ QStringLiteral(".asdf"), QStringLiteral("bin"), QStringLiteral("asdf") })
                   << systemPath(QStringLiteral("/usr/local/bin/asdf"))
                   << systemPath(QStringLiteral("/opt/homebrew/opt/asdf/libexec/bin/asdf"))
                   << systemPath(QStringLiteral("/usr/local/opt/asdf/libexec/bin/asdf"))
                   << systemPath(QStringLiteral("/home/linuxbrew/.linuxbrew/opt/asdf/libexec/bin/asdf"))
                   << homePath({ QStringLiteral(".linuxbrew"), QStringLiteral("opt"), QStringLiteral("asdf"),
                          QStringLiteral("libexec"), QStringLiteral("bin"), QStringLiteral("asdf") });
    }
    for (const QString& folder : unixBrewBinDirectories())
        candidates << joinAll({ folder, toolId });
    if (toolId == QLatin1String("code-server"))
        candidates << homePath({ QStringLiteral(".local"), QStringLiteral("bin"), QStringLiteral("code-server") });
    // These three are added for every id, known or not, so a tool without a block of its own still
    // has candidates. The asdf shim comes after the system's folders.
    candidates << systemPath(QStringLiteral("/usr/bin/") + toolId) << systemPath(QStringLiteral("/bin/") + toolId)
               << home + QStringLiteral("/.asdf/shims/") + toolId;
    if (toolId == QLatin1String("cursor"))
        candidates << systemPath(QStringLiteral("/Applications/Cursor.app/Contents/Resources/app/bin/cursor"));
    if (toolId == QLatin1String("antigravity")) {
        candidates << systemPath(
            QStringLiteral("/Applications/Antigravity IDE.app/Contents/Resources/app/bin/antigravity-ide"))
                   << systemPath(
                          QStringLiteral("/Applications/Antigravity IDE.app/Contents/Resources/app/bin/antigravity"))
                   << systemPath(QStringLiteral("/opt/homebrew/bin/antigravity-ide"))
                   << systemPath(QStringLiteral("/usr/local/bin/antigravity-ide"));
    }
    if (toolId == QLatin1String("idea")) {
        // joinAll is handed over as the way to join path parts, so these candidates are spelled
        // like the others in the list.
        candidates << macosJetBrainsIdeaCandidates(home, &ExecutableLookup::joinAll, m_context.paths())
                   << systemPath(QStringLiteral("/snap/bin/intellij-idea-ultimate"))
                   << systemPath(QStringLiteral("/var/lib/snapd/snap/bin/intellij-idea-ultimate"));
    }
    if (toolId == QLatin1String("code"))
        candidates << systemPath(
            QStringLiteral("/Applications/Visual Studio Code.app/Contents/Resources/app/bin/code"));
    return candidates;
}

QString ExecutableLookup::joinAll(const QStringList& parts)
{
    return parts.join(QLatin1Char('/'));
}

// Removes line breaks anywhere in the text, not just at its ends, then the blanks around it.
// Blanks inside stay, as in "/Applications/Google Chrome.app".
QString ExecutableLookup::normalizeExecutablePath(const QString& text)
{
    QString path = text;
    path.remove(QLatin1Char('\r'));
    path.remove(QLatin1Char('\n'));
    return path.trimmed();
}

// Chooses among several paths of git in three steps: the first under Git\cmd, else the first
// outside a mingw64 folder, else simply the first. Given C:\Git\mingw64\bin\git.exe and
// C:\Git\cmd\git.exe, it returns the second although it is listed later.
std::optional<QString> ExecutableLookup::pickPreferredGitExecutable(const QStringList& paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    // Only for comparing: "C:/Git/cmd/git.exe" becomes "c:\git\cmd\git.exe", so slashes and case
    // do not matter. The path returned keeps its own spelling.
    const auto form
        = [](const QString& path) { return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')).toLower(); };
    for (const QString& path : paths) {
        if (form(path).contains(QStringLiteral("\\git\\cmd\\git.exe")))
            return path;
    }
    for (const QString& path : paths) {
        if (!form(path).contains(QStringLiteral("\\mingw64\\")))
            return path;
    }
    return paths.first();
}

bool ExecutableLookup::isDesktopAppExecutable(const QString& toolId)
{
    return toolId == claudeDesktopId || toolId == codexDesktopId;
}

QCoro::Task<std::optional<QString>> ExecutableLookup::resolveExecutable(QString name) const
{
    // Hands a copy of the lookup to a static coroutine, so that the search does not depend on this
    // object still being there when a process ends. The other pairs with a "With" method work the
    // same way.
    return resolveExecutableWith(*this, std::move(name));
}

QCoro::Task<std::optional<QString>> ExecutableLookup::resolveExecutableWith(ExecutableLookup self, QString name)
{
    QStringList candidates = self.knownExecutableCandidates(name);
    if (name == QLatin1String("antigravity")) {
        // The IDE's command can have either name. All known places of both come first, then
        // "antigravity-ide" by "which", and the bare "antigravity" only at the very end.
        candidates << self.knownExecutableCandidates(QStringLiteral("antigravity-ide"))
                   << QStringLiteral("antigravity-ide");
    }
    // The bare name has no slash, so tryCandidate skips the file test and leaves it to the search
    // path. It stands last so that known places win.
    candidates << name;
    const bool pickGit = name == QLatin1String("git");
    for (const QString& candidate : std::as_const(candidates)) {
        // Declared outside the try so that the result is examined after it: an exception leaves it
        // empty, and the loop goes on to the next candidate.
        std::optional<QString> found;
        try {
            found = co_await tryCandidate(self, candidate, pickGit);
        } catch (...) {
            // An error of one candidate only skips that candidate.
        }
        if (found)
            co_return found;
    }
    co_return std::nullopt;
}

// Turns one candidate into the path of an existing file, or none. A path that is a file is
// returned without starting a process; a bare name, and also a path where no file lies, goes to
// "which" under the probe limit. With pickGit set, a git is chosen among all lines printed instead
// of taking the first.
QCoro::Task<std::optional<QString>> ExecutableLookup::tryCandidate(
    ExecutableLookup self, QString candidate, bool pickGit)
{
    const QString path = normalizeExecutablePath(candidate);
    if (path.contains(QLatin1Char('/')) && fileExists(path))
        co_return path;

    const QString which = self.m_context.findOnSearchPath(QStringLiteral("which"));
    if (which.isEmpty())
        co_return std::nullopt;
    const QStringList arguments = { candidate };
    const ProcessRun run = co_await runChildProcess(self.m_context, which, arguments, self.m_context.probeLimit());
    if (!run.succeeded())
        co_return std::nullopt;

    QStringList lines;
    const QString output = decodeProcessOutput(run.standardOutput);
    if (!output.isEmpty()) {
        for (const QString& line : output.split(QLatin1Char('\n'))) {
            const QString normalized = normalizeExecutablePath(line);
            if (!normalized.isEmpty())
                lines.append(normalized);
        }
    }
    const std::optional<QString> chosen
        = pickGit ? pickPreferredGitExecutable(lines) : (lines.isEmpty() ? std::nullopt : std::optional(lines.first()));
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    const QString resolved = normalizeExecutablePath(*chosen);
    // What "which" printed is believed only if a file is there, so a message on standard output is
    // not handed on as a path.
    if (fileExists(resolved))
        co_return resolved;
    co_return std::nullopt;
}

QCoro::Task<bool> ExecutableLookup::commandExists(QString name) const
{
    const std::optional<QString> path = co_await resolveExecutable(name);
    co_return path.has_value();
}

QCoro::Task<bool> ExecutableLookup::toolIsInstalled(QString toolId) const
{
    // The branches here must match those in resolveToolPath; otherwise a tool could count as
    // installed and yet have no path, or the reverse.
    if (toolId == QLatin1String("chrome"))
        co_return co_await chromeIsInstalled();
    if (isDesktopAppExecutable(toolId))
        co_return co_await desktopAppIsInstalled(toolId);
    co_return co_await commandExists(toolId);
}

QCoro::Task<std::optional<QString>> ExecutableLookup::resolveToolPath(QString toolId) const
{
    // The result need not be a program to start: for Chrome and the desktop apps it can be a macOS
    // bundle, which is a folder, or a desktop entry on Linux.
    if (toolId == QLatin1String("chrome"))
        co_return co_await resolveChromePath();
    if (isDesktopAppExecutable(toolId))
        co_return co_await resolveDesktopAppPath(toolId);
    co_return co_await resolveExecutable(toolId);
}

QCoro::Task<bool> ExecutableLookup::desktopAppIsInstalled(QString toolId) const
{
    const std::optional<QString> path = co_await resolveDesktopAppPath(toolId);
    co_return path.has_value();
}

QCoro::Task<std::optional<QString>> ExecutableLookup::resolveDesktopAppPath(QString toolId) const
{
    return resolveDesktopAppPathWith(*this, std::move(toolId));
}

// Off macOS the Linux search answers. On macOS Claude is accepted as soon as its bundle exists,
// while Codex has two possible bundles that must also pass the lineage check. An id that is
// neither leaves the list empty and ends with none.
QCoro::Task<std::optional<QString>> ExecutableLookup::resolveDesktopAppPathWith(ExecutableLookup self, QString toolId)
{
    if (!self.m_context.isMacOs())
        co_return co_await resolveLinuxDesktopApp(self, toolId);
    QStringList bundles;
    if (toolId == claudeDesktopId)
        bundles << self.systemPath(QStringLiteral("/Applications/Claude.app"));
    else if (toolId == codexDesktopId)
        bundles << self.systemPath(QStringLiteral("/Applications/ChatGPT.app"))
                << self.systemPath(QStringLiteral("/Applications/Codex.app"));

    for (const QString& bundle : std::as_const(bundles)) {
        const bool exists = co_await self.desktopAppCandidateExists(bundle);
        if (!exists)
            continue;
        if (toolId != codexDesktopId)
            co_return bundle;
        // The bundle's name alone does not settle it: a ChatGPT.app whose identifier is not
        // com.openai.codex is passed over, and Codex.app is tried next.
        const bool codexLineage = co_await self.isCodexLineageMacOsApp(bundle);
        if (codexLineage)
            co_return bundle;
    }
    // Only Codex is searched for by its identifier, which also finds a bundle that was renamed or
    // put elsewhere.
    if (toolId == codexDesktopId)
        co_return co_await resolveMacOsAppPathByBundleIdWith(self);
    co_return std::nullopt;
}

// Lists the folders for desktop entries with the user's own first, so that a personal entry wins
// over the system's. With HOME=/home/a and neither XDG variable set, they are
// /home/a/.local/share/applications, /usr/local/share/applications and /usr/share/applications.
QStringList ExecutableLookup::desktopEntryFolders() const
{
    const QString home = homeDirectory();
    QString dataHome = m_context.environmentValue(QStringLiteral("XDG_DATA_HOME")).value_or(QString()).trimmed();
    if (dataHome.isEmpty())
        dataHome = joinAll({ home, QStringLiteral(".local"), QStringLiteral("share") });
    QStringList dataFolders { dataHome };
    const QString dataDirs = m_context.environmentValue(QStringLiteral("XDG_DATA_DIRS")).value_or(QString()).trimmed();
    if (dataDirs.isEmpty())
        dataFolders << systemPath(QStringLiteral("/usr/local/share")) << systemPath(QStringLiteral("/usr/share"));
    else
        dataFolders << dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList folders;
    for (const QString& folder : std::as_const(dataFolders))
        folders << joinAll({ folder, QStringLiteral("applications") });
    return folders;
}

// A desktop app on Linux: its executable (named like the tool), else its
// desktop entry ("<tool>.desktop") in the data folders of the desktop.
QCoro::Task<std::optional<QString>> ExecutableLookup::resolveLinuxDesktopApp(ExecutableLookup self, QString toolId)
{
    // Keeps ordinary tools out: for them an entry named after the tool is no sign of one of these
    // apps.
    if (!isDesktopAppExecutable(toolId))
        co_return std::nullopt;
    const std::optional<QString> executable = co_await resolveExecutableWith(self, toolId);
    if (executable)
        co_return executable;
    for (const QString& folder : self.desktopEntryFolders()) {
        const QString entry = joinAll({ folder, toolId + QStringLiteral(".desktop") });
        // The path of the entry itself is returned, not the program named in it, so a caller has
        // to tell the two kinds of result apart.
        if (fileExists(entry))
            co_return entry;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ExecutableLookup::desktopAppCandidateExists(QString path) const
{
    // Unlike fileExists this accepts folders, because a macOS app bundle is one.
    co_return QFileInfo::exists(path);
}

QCoro::Task<bool> ExecutableLookup::isCodexLineageMacOsApp(QString bundlePath) const
{
    const std::optional<QString> identifier = co_await readMacOsBundleIdentifier(bundlePath);
    // An identifier that could be read decides alone, even against the name. Only when there is
    // none does the name count: then Codex.app passes and ChatGPT.app does not.
    if (identifier && !identifier->isEmpty())
        co_return *identifier == codexBundleId;
    co_return bundlePath.endsWith(QStringLiteral("Codex.app"));
}

QCoro::Task<std::optional<QString>> ExecutableLookup::readMacOsBundleIdentifier(QString bundlePath) const
{
    const QString defaults = m_context.findOnSearchPath(QStringLiteral("defaults"));
    if (defaults.isEmpty())
        co_return std::nullopt;
    // "defaults read" takes the property list without its extension, so Contents/Info stands for
    // Contents/Info.plist.
    const QStringList arguments = { QStringLiteral("read"), bundlePath + QStringLiteral("/Contents/Info"),
        QStringLiteral("CFBundleIdentifier") };
    // A process that cannot start or run ends as "no identifier", which sends
    // isCodexLineageMacOsApp to its test by name instead of breaking off the whole search.
    try {
        const ProcessRun run = co_await runChildProcess(m_context, defaults, arguments, m_context.probeLimit());
        const QString identifier = decodeProcessOutput(run.standardOutput);
        if (run.succeeded() && !identifier.isEmpty())
            co_return identifier;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ExecutableLookup::resolveMacOsAppPathByBundleId() const
{
    return resolveMacOsAppPathByBundleIdWith(*this);
}

// Asks Spotlight for an app with the Codex identifier and returns the first hit if it still
// exists. Errors end as none here, whereas chromeFromSpotlight lets them through to its caller.
QCoro::Task<std::optional<QString>> ExecutableLookup::resolveMacOsAppPathByBundleIdWith(ExecutableLookup self)
{
    const QString mdfind = self.m_context.findOnSearchPath(QStringLiteral("mdfind"));
    if (mdfind.isEmpty())
        co_return std::nullopt;
    const QStringList arguments = { QStringLiteral("kMDItemCFBundleIdentifier == '%1'").arg(codexBundleId) };
    try {
        const std::optional<QString> hit = co_await firstSpotlightHit(self.m_context, mdfind, arguments);
        if (!hit)
            co_return std::nullopt;
        // Spotlight answers from an index, which can still name a bundle that has since been moved
        // or deleted.
        const bool exists = co_await self.desktopAppCandidateExists(*hit);
        if (exists)
            co_return hit;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ExecutableLookup::chromeIsInstalled() const
{
    if (!m_context.isMacOs())
        co_return !linuxChromePath().isEmpty();
    // The usual place is tested first because that needs no process; Spotlight is asked only when
    // the bundle is not there. resolveChromePath goes through the same steps and must stay in line
    // with this.
    if (QFileInfo(systemPath(chromeBundlePath)).isDir())
        co_return true;
    const std::optional<QString> path = co_await chromeFromSpotlight(*this);
    co_return path.has_value();
}

QCoro::Task<std::optional<QString>> ExecutableLookup::resolveChromePath() const
{
    if (!m_context.isMacOs()) {
        const QString path = linuxChromePath();
        co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
    const QString bundle = systemPath(chromeBundlePath);
    if (QFileInfo(bundle).isDir())
        co_return bundle;
    co_return co_await chromeFromSpotlight(*this);
}

// Tries three command names on the search path, Google's builds before Chromium, then two files in
// Chrome's own folder under /opt, which need not be on the search path. Empty means not found;
// resolveChromePath turns that into none.
QString ExecutableLookup::linuxChromePath() const
{
    for (const QString& name :
        { QStringLiteral("google-chrome"), QStringLiteral("google-chrome-stable"), QStringLiteral("chromium") }) {
        const QString found = m_context.findOnSearchPath(name);
        if (!found.isEmpty())
            return found;
    }
    for (const QString& name : { QStringLiteral("google-chrome"), QStringLiteral("chrome") }) {
        const QString path = systemPath(QStringLiteral("/opt/google/chrome/") + name);
        // Both tests are needed: a folder also counts as executable when it may be entered, and a
        // plain file may lack the right to run.
        if (QFileInfo(path).isExecutable() && fileExists(path))
            return path;
    }
    return {};
}

QCoro::Task<std::optional<QString>> ExecutableLookup::chromeFromSpotlight(ExecutableLookup self)
{
    // A system without Spotlight (no mdfind at all) has no Chrome to find
    // there; an mdfind that exists and cannot be started still raises.
    const QString mdfind = self.m_context.findOnSearchPath(QStringLiteral("mdfind"));
    if (mdfind.isEmpty())
        co_return std::nullopt;
    // Spotlight can stall; it gets the limit of every other probe.
    const QStringList arguments = { QStringLiteral("kMDItemCFBundleIdentifier == 'com.google.Chrome'") };
    co_return co_await firstSpotlightHit(self.m_context, mdfind, arguments);
}

QCoro::Task<std::optional<QString>> ExecutableLookup::readWindowsExecutableFileVersion() const
{
    co_return std::nullopt;
}

} // namespace corvane::workspace
