/*
 * Finds, installs and removes one extension in several editors by running each editor's
 * command-line tool and reading its output. The public operations resolve a tool through
 * m_resolver and run it through m_runner, one editor after another. An installation first collects
 * its targets, then compares their versions with the homepage's, and then fetches one package for
 * those that need it. Listings ask the shared extensions folder first and, for code-server, may go
 * on to its own folder. An unreadable list is kept apart from a list without the extension,
 * because removal depends on the difference.
 */
#include "corvane_extension_service.h"

#include "core/app_exception.h"
#include "core/json_reader.h"
#include "core/service_links.h"
#include "core/version_compare.h"
#include "session/homepage_manifest_client.h"

#include <utility>

namespace corvane::workspace {

namespace {

const QString codeServerEditor = QStringLiteral("code-server");

// Progress is optional for callers, and calling an empty std::function would throw.
void report(const CorvaneExtensionService::Progress& onProgress, const QString& text)
{
    if (onProgress)
        onProgress(text);
}

// Compares whole lines, so a longer id that merely starts with this one does not match. The line
// is lowercased because extensionId is written in lower case: "Quelbrook.Corvane" counts as a
// match.
bool listsExtension(const QString& output)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().toLower() == CorvaneExtensionService::extensionId)
            return true;
    }
    return false;
}

// " (detail)" of a failed run: its error output, else its output.
QString failureDetail(const ProcessResult& result)
{
    QString detail = result.standardError.trimmed();
    if (detail.isEmpty())
        detail = result.standardOutput.trimmed();
    // The leading space is part of the text, so callers append it directly; when both streams are
    // blank the message gets no empty parentheses.
    return detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')');
}

QString errorText(const std::exception_ptr& error)
{
    return core::describeException(error);
}

} // namespace

QStringList CorvaneExtensionService::defaultEditors()
{
    return { QStringLiteral("code"), QStringLiteral("cursor"), QStringLiteral("antigravity"), codeServerEditor };
}

// processContext is handed to three members and must stay a copy: moving it into one would leave
// the later ones with a moved-from context.
CorvaneExtensionService::CorvaneExtensionService(Setup setup)
    : m_fallbackPackageUrl(std::move(setup.fallbackPackageUrl))
    , m_editors(std::move(setup.editors))
    , m_stopCodeServers(std::move(setup.stopCodeServers))
    , m_limits(setup.limits)
    , m_resolver(setup.processContext)
    , m_runner(setup.processContext, std::move(setup.sharedExtensionsDirectory), std::move(setup.runInContainer),
          setup.limits.terminationGrace)
    , m_packages(setup.processContext, setup.limits.download)
{
}

QCoro::Task<QList<EditorExtensionStatus>> CorvaneExtensionService::inspectEditorExtensionStatuses()
{
    QList<EditorExtensionStatus> statuses;
    for (const QString& editor : m_editors) {
        EditorExtensionStatus status { editor, false, false, std::nullopt };
        // The try block sits inside the loop so that an editor whose check throws is listed as
        // unavailable and the next editors are still inspected.
        try {
            const std::optional<QString> cli = co_await m_resolver.resolveEditorCli(editor);
            if (cli) {
                const bool installed = co_await isExtensionInstalled(*cli);
                status = { editor, true, installed, cli };
            }
        } catch (...) {
            status = { editor, false, false, std::nullopt };
        }
        statuses.append(status);
    }
    co_return statuses;
}

QCoro::Task<std::optional<QString>> CorvaneExtensionService::getHighestInstalledExtensionVersion()
{
    std::optional<QString> best;
    for (const QString& editor : m_editors) {
        const std::optional<QString> cli = co_await m_resolver.resolveEditorCli(editor);
        if (!cli)
            continue;
        const std::optional<QString> version = co_await getInstalledExtensionVersion(*cli);
        // The first usable version is taken without a comparison; after that the strict test keeps
        // the earlier editor's version on a tie.
        if (version && !version->isEmpty() && (!best || core::compareVersions(*version, *best) > 0))
            best = version;
    }
    co_return best;
}

QCoro::Task<QStringList> CorvaneExtensionService::installInAvailableEditors(InstallOptions options) const
{
    // options is passed by value and lives in the coroutine frame, so this reference stays valid
    // across the co_awaits below.
    const Progress& onProgress = options.onProgress;
    // A list that is present but empty means no editors at all; only an absent one selects
    // m_editors.
    const QStringList editors = options.editorExecutables.value_or(m_editors);

    QList<InstallTarget> targets;
    for (const QString& editor : editors) {
        report(onProgress, editor + QStringLiteral(": Suche Editor-CLI..."));
        const std::optional<QString> cli = co_await m_resolver.resolveEditorCli(editor);
        if (!cli) {
            report(onProgress, editor + QStringLiteral(": Editor-CLI nicht gefunden."));
            continue;
        }
        const std::optional<QString> installed = co_await getInstalledExtensionVersion(*cli);
        targets.append({ editor, *cli, installed });
    }
    // Without a single tool there is nothing to compare or install, so the homepage is not asked.
    if (targets.isEmpty())
        co_return QStringList {};

    const std::optional<RemoteInstallInfo> remote = co_await fetchRemoteInstallInfo();
    const std::optional<QString> remoteVersion = remote ? remote->version : std::nullopt;
    if (remoteVersion && !remoteVersion->isEmpty())
        report(onProgress, QStringLiteral("Aktuelle Extension-Version: ") + *remoteVersion + QLatin1Char('.'));
    // The configured fallback address serves both when the manifest could not be read and when it
    // names no download.
    const QString downloadUrl = remote && remote->downloadUrl && !remote->downloadUrl->isEmpty() ? *remote->downloadUrl
                                                                                                 : m_fallbackPackageUrl;

    QStringList results;
    QList<InstallTarget> toInstall;
    for (const InstallTarget& target : std::as_const(targets)) {
        const QString installed = target.installedVersion.value_or(QString());
        // The order of the tests matters: remoteVersion is dereferenced only after the check that
        // it exists. An unknown homepage version or an unknown installed one leads to an install,
        // since nothing can be compared. Equal versions compare as 0 and are skipped unless the
        // install is forced.
        const bool install = options.forceReinstall || !remoteVersion || installed.isEmpty()
            || core::compareVersions(installed, *remoteVersion) < 0;
        if (install) {
            toInstall.append(target);
            continue;
        }
        const QString line = target.editor + QStringLiteral(": Corvane-Extension ist bereits aktuell (") + installed
            + QStringLiteral(").");
        // Lines of up-to-date editors enter the results before any install runs, so the result
        // order can differ from the editor order. With "code" outdated and "cursor" current, the
        // line for "cursor" comes first.
        results.append(line);
        report(onProgress, line);
    }
    if (toInstall.isEmpty())
        co_return results;

    VsixPackage package;
    std::exception_ptr failure;
    // Bound to a name: a capturing lambda inside a co_await expression is
    // destroyed twice by GCC 12.
    const VsixPackageSource::Progress packageProgress = [onProgress](const QString& text) { report(onProgress, text); };
    try {
        package = co_await m_packages.resolve(downloadUrl, packageProgress);
    } catch (...) {
        failure = std::current_exception();
    }
    // One package serves all the remaining targets, so a failed download fails each of them with
    // its own line. Progress gets the error once, and the lines of up-to-date editors stay in the
    // results.
    if (failure) {
        const QString error = errorText(failure);
        for (const InstallTarget& target : std::as_const(toInstall))
            results.append(
                target.editor + QStringLiteral(": Extension-Installation fehlgeschlagen (") + error + QLatin1Char(')'));
        report(onProgress, QStringLiteral("VSIX-Download fehlgeschlagen (") + error + QLatin1Char(')'));
        co_return results;
    }

    for (const InstallTarget& target : std::as_const(toInstall)) {
        report(onProgress, target.editor + QStringLiteral(": Installiere Extension..."));
        const QString line = co_await installForEditor(target, package.path);
        results.append(line);
        report(onProgress, line);
    }
    // The package must outlast the last install. A failed install does not skip this step, because
    // installForEditor returns its failures as text instead of throwing.
    VsixPackageSource::deleteIfDownloaded(package);
    co_return results;
}

QCoro::Task<QStringList> CorvaneExtensionService::uninstallFromAvailableEditors(Progress onProgress) const
{
    QStringList results;
    for (const QString& editor : m_editors) {
        report(onProgress, editor + QStringLiteral(": Suche Editor-CLI..."));
        const std::optional<QString> cli = co_await m_resolver.resolveEditorCli(editor);
        if (!cli) {
            report(onProgress, editor + QStringLiteral(": Editor-CLI nicht gefunden."));
            continue;
        }
        QString line;
        // A list that cannot be read may hold it: the removal runs there too,
        // and its check afterwards decides.
        const std::optional<bool> present = co_await readExtensionPresence(*cli);
        // Comparing the optional with false is deliberate: an empty optional is not equal to
        // false, so an unreadable list takes the removal branch. Testing !present would pick out
        // the unreadable case instead.
        if (present == false) {
            line = editor + QStringLiteral(": Corvane-Extension nicht installiert.");
        } else {
            report(onProgress, editor + QStringLiteral(": Entferne Extension..."));
            line = co_await uninstallForEditor(editor, *cli);
        }
        results.append(line);
        report(onProgress, line);
    }
    co_return results;
}

// Reinstalls only if the shared folder shows no version and code-server's own folder does. The two
// folders are read separately here, because getInstalledExtensionVersion would merge them into one
// answer.
QCoro::Task<> CorvaneExtensionService::migrateLegacyCodeServerExtensionIfNeeded()
{
    const std::optional<QString> cli = co_await m_resolver.resolveEditorCli(codeServerEditor);
    if (!cli)
        co_return;
    const std::optional<QString> shared = co_await readInstalledExtensionVersion(*cli, true);
    if (shared && !shared->isEmpty())
        co_return;
    const std::optional<QString> legacy = co_await readInstalledExtensionVersion(*cli, false);
    if (!legacy || legacy->isEmpty())
        co_return;
    InstallOptions options;
    options.editorExecutables = QStringList { codeServerEditor };
    // Needed because the installer's version lookup falls back to code-server's own folder: the
    // old copy found there could pass as up to date, and the shared folder would stay without the
    // extension.
    options.forceReinstall = true;
    // The result lines are dropped and no progress function is set, so a failed attempt is silent.
    // The shared folder then still shows no version, and a later call tries again.
    co_await installInAvailableEditors(std::move(options));
}

// Gives none for a run that throws, for a non-zero exit code and for a list without the extension
// alike; callers that must tell these apart go on to readExtensionListed.
QCoro::Task<std::optional<QString>> CorvaneExtensionService::readInstalledExtensionVersion(
    QString path, bool useShared) const
{
    ProcessResult result;
    try {
        const QStringList arguments { QStringLiteral("--list-extensions"), QStringLiteral("--show-versions") };
        result = co_await m_runner.run(path, arguments, m_limits.listing, useShared);
    } catch (...) {
        co_return std::nullopt;
    }
    if (result.exitCode != 0)
        co_return std::nullopt;
    const QString prefix = extensionId + QLatin1Char('@');
    const QStringList lines = result.standardOutput.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.toLower().startsWith(prefix))
            co_return trimmed.mid(prefix.size());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CorvaneExtensionService::getInstalledExtensionVersion(QString path) const
{
    std::optional<QString> version = co_await readInstalledExtensionVersion(path, true);
    // The shared folder's version wins; code-server's own folder is read only when the shared
    // listing gave none. Other editors get no second run.
    if (!version && EditorCommandRunner::isCodeServerCli(path))
        version = co_await readInstalledExtensionVersion(path, false);
    co_return version;
}

QCoro::Task<std::optional<bool>> CorvaneExtensionService::readExtensionListed(QString path) const
{
    try {
        const QStringList arguments { QStringLiteral("--list-extensions") };
        const ProcessResult shared = co_await m_runner.run(path, arguments, m_limits.listing, true);
        // A readable shared list settles the answer, even when it is false. code-server's own
        // folder is asked only after a non-zero exit code.
        if (shared.exitCode == 0)
            co_return listsExtension(shared.standardOutput);
        if (!EditorCommandRunner::isCodeServerCli(path))
            co_return std::nullopt;
        const ProcessResult own = co_await m_runner.run(path, arguments, m_limits.listing, false);
        if (own.exitCode == 0)
            co_return listsExtension(own.standardOutput);
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> CorvaneExtensionService::readExtensionPresence(QString path) const
{
    // None from the version read can mean absent or unreadable. The plain list that follows
    // separates the two: false for a list without the extension, none for no list.
    const std::optional<QString> version = co_await getInstalledExtensionVersion(path);
    if (version)
        co_return true;
    const std::optional<bool> listed = co_await readExtensionListed(path);
    co_return listed;
}

QCoro::Task<bool> CorvaneExtensionService::isExtensionInstalled(QString path) const
{
    const std::optional<bool> present = co_await readExtensionPresence(path);
    // An unreadable list counts as not installed for the status display, whereas an uninstall
    // treats it as possibly installed.
    co_return present.value_or(false);
}

QCoro::Task<std::optional<CorvaneExtensionService::RemoteInstallInfo>>
CorvaneExtensionService::fetchRemoteInstallInfo() const
{
    // A manifest that cannot be fetched or read becomes none instead of an error, so
    // installInAvailableEditors goes on with the fallback address and an unknown version.
    try {
        session::HomepageManifestClient homepage(m_limits.manifest);
        const std::optional<QJsonObject> manifest
            = co_await homepage.fetch(core::corvaneVscodePluginVersionManifestUri());
        if (!manifest)
            co_return std::nullopt;
        const core::JsonReader json(*manifest);
        co_return RemoteInstallInfo { json.optionalTrimmedString(QStringLiteral("version")),
            json.optionalTrimmedString(QStringLiteral("download_url")) };
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QString> CorvaneExtensionService::installForEditor(InstallTarget target, QString packagePath) const
{
    const QString failed = target.editor + QStringLiteral(": Extension-Installation fehlgeschlagen");
    const bool isCodeServer = EditorCommandRunner::isCodeServerCli(target.cliPath);
    std::exception_ptr failure;
    // Stopping the instances is inside the try block too: if it throws, the install is not started
    // and the error becomes this editor's result line.
    try {
        // No instance may run while code-server's extensions change.
        if (isCodeServer && m_stopCodeServers)
            co_await m_stopCodeServers();
        const QStringList arguments { QStringLiteral("--install-extension"), packagePath, QStringLiteral("--force") };
        // code-server gets its own, longer limit: by default 180 seconds against 60 for the other
        // editors.
        const ProcessResult result = co_await m_runner.run(
            target.cliPath, arguments, isCodeServer ? m_limits.codeServerInstall : m_limits.install);
        if (result.exitCode == 0)
            co_return target.editor + QStringLiteral(": Corvane-Extension installiert.");
        co_return failed + failureDetail(result);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failed + QStringLiteral(" (") + errorText(failure) + QLatin1Char(')');
}

QCoro::Task<QString> CorvaneExtensionService::uninstallForEditor(QString editor, QString path) const
{
    const QString failed = editor + QStringLiteral(": Extension-Deinstallation fehlgeschlagen");
    std::exception_ptr failure;
    try {
        const QStringList arguments { QStringLiteral("--uninstall-extension"), extensionId };
        ProcessResult result = co_await m_runner.run(path, arguments, m_limits.uninstall);
        // code-server's own folder may still hold the copy an earlier version
        // installed there (the move into the shared folder leaves it), and
        // its row counts that one too: it goes as well.
        if (EditorCommandRunner::isCodeServerCli(path)
            && (co_await readInstalledExtensionVersion(path, false)).has_value()) {
            const ProcessResult own = co_await m_runner.run(path, arguments, m_limits.uninstall, false);
            // Only a failure replaces the first result, so an error from either folder survives
            // for the message: exit codes 0 and then 1 leave 1, and so do 1 and then 0.
            if (own.exitCode != 0)
                result = own;
        }
        // The editor's word decides nothing: its list, read again, must no
        // longer hold the extension (a list that cannot be read counts as
        // holding it).
        const std::optional<bool> present = co_await readExtensionPresence(path);
        // A list without the extension means success even after a non-zero exit code, for instance
        // when one of the runs had nothing to remove.
        if (present == false)
            co_return editor + QStringLiteral(": Corvane-Extension entfernt.");
        // From here on the extension is still listed or the list is unreadable. The tool's own
        // error is the more telling reason and is therefore given first.
        if (result.exitCode != 0)
            co_return failed + failureDetail(result);
        if (!present)
            co_return failed + QStringLiteral(" (Extension-Liste des Editors nicht lesbar)");
        co_return failed + QStringLiteral(" (weiterhin in der Extension-Liste des Editors)");
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failed + QStringLiteral(" (") + errorText(failure) + QLatin1Char(')');
}

} // namespace corvane::workspace
