#include "app_update_service.h"

#include "app_update_exception.h"
#include "mac_os_update_script.h"

#include "core/qb_logger.h"
#include "core/signal_wait.h"
#include "platform/plugins/preference_store.h"

#include "workspace/process/child_process.h"
#include "workspace/process/detached_process.h"
#include "workspace/process/executable_lookup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <utility>

namespace corvane::update {

namespace {

constexpr qint64 hashBlockSize = 1024 * 1024;

// The files an installer run leaves in its private folder: its log, and the
// mark that tells whether the new version went into place.
const QString installerLogName = QStringLiteral("update.log");
const QString installerDoneMarkName = QStringLiteral("update-installed");

// The manifest's file name becomes a path inside the download folder: only a
// plain name stays there.
QString checkedFileName(const QString& fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
        || fileName.contains(QChar(u'\0')))
        throw AppUpdateException(QStringLiteral("The update's file name is not a plain file name: %1").arg(fileName));
    return fileName;
}

AppUpdateProgress progressEvent(AppUpdateState state, qint64 receivedBytes = 0, qint64 totalBytes = 0)
{
    return AppUpdateProgress { state, receivedBytes, totalBytes, std::nullopt };
}

} // namespace

// What the session's cancel and the running install share.
struct AppUpdateService::Control {
    bool cancelled = false;
    // From verifying on, cancel has no effect.
    bool downloadDone = false;
    QPointer<AppUpdateDownload> download;
    // The installer script runs from the download folder from then on.
    bool installerStarted = false;
};

AppUpdateService::AppUpdateService(Setup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_network(std::make_shared<QNetworkAccessManager>())
{
}

AppUpdateService::~AppUpdateService() = default;

AppUpdateSession AppUpdateService::install(RemoteAppUpdateAsset asset)
{
    auto control = std::make_shared<Control>();
    Stream::Work work = [this, asset = std::move(asset), control](
                            Stream stream) { return runInstall(asset, std::move(stream), control); };
    AppUpdateSession session { Stream::start(std::move(work)), {} };
    session.cancel = [control] {
        if (control->downloadDone || control->cancelled)
            return;
        control->cancelled = true;
        if (control->download)
            control->download->cancel();
    };
    return session;
}

QCoro::Task<> AppUpdateService::runInstall(RemoteAppUpdateAsset asset, Stream stream, std::shared_ptr<Control> control)
{
    // The service can go (the app quits) while this runs: after each wait
    // it is checked before it is used.
    const QPointer<AppUpdateService> self(this);
    const std::shared_ptr<QNetworkAccessManager> network = m_network;
    QString folder;
    std::optional<QString> failure;
    try {
        const QString fileName = checkedFileName(asset.fileName);
        const QString root = m_setup.temporaryFolder.isEmpty() ? QDir::tempPath() : m_setup.temporaryFolder;
        QTemporaryDir made(root + QStringLiteral("/corvane-app-update-XXXXXX"));
        if (!made.isValid())
            throw AppUpdateException(QStringLiteral("No folder for the update download: %1").arg(made.errorString()));
        made.setAutoRemove(false);
        folder = made.path();
        const QString target = folder + QLatin1Char('/') + fileName;

        AppUpdateDownload download(*network, m_setup.download);
        control->download = &download;
        if (control->cancelled)
            download.cancel();
        const AppUpdateDownload::ProgressCallback onProgress = [stream](qint64 received, qint64 total) {
            stream.add(progressEvent(AppUpdateState::downloading, received, total));
        };
        const QUrl url(asset.url);
        co_await download.run(url, target, asset.sizeBytes, onProgress);
        throwIfGone(self);
        if (control->cancelled)
            throw AppUpdateCancelledException();
        control->downloadDone = true;

        stream.add(progressEvent(AppUpdateState::verifying));
        const QString actual = co_await sha256ForFile(target);
        throwIfGone(self);
        if (actual != asset.sha256)
            throw AppUpdateException(
                QStringLiteral("Checksum mismatch: expected %1, got %2.").arg(asset.sha256, actual));

        stream.add(progressEvent(AppUpdateState::installing));
        co_await startInstaller(target, asset, folder, control);
    } catch (const AppUpdateCancelledException&) {
        failure = QStringLiteral("cancelled");
    } catch (const core::AppException& error) {
        failure = error.message();
    } catch (...) {
        failure = core::describeException(std::current_exception());
    }
    control->downloadDone = true;
    if (failure)
        stream.add(AppUpdateProgress { AppUpdateState::failed, 0, 0, failure });
    if (!folder.isEmpty() && QFileInfo::exists(folder)) {
        if (self)
            removeFolderLater(folder);
        else if (!control->installerStarted)
            QDir(folder).removeRecursively();
    }
    stream.close();
}

QCoro::Task<> AppUpdateService::startInstaller(
    QString file, RemoteAppUpdateAsset asset, QString folder, std::shared_ptr<Control> control)
{
    switch (asset.installerType) {
    case AppUpdateInstallerType::dmg:
        co_await startMacOsInstaller(file, folder, std::move(control));
        co_return;
    case AppUpdateInstallerType::exe:
        throw AppUpdateException(QStringLiteral("Windows installer on non-Windows host."));
    case AppUpdateInstallerType::deb:
        throw AppUpdateException(QStringLiteral("Linux package on non-Linux host."));
    case AppUpdateInstallerType::unknown:
        break;
    }
    throw AppUpdateException(QStringLiteral("Unsupported update artifact."));
}

QCoro::Task<> AppUpdateService::startMacOsInstaller(QString file, QString folder, std::shared_ptr<Control> control)
{
    const QPointer<AppUpdateService> self(this);
    const qint64 processId = m_setup.processId ? m_setup.processId() : QCoreApplication::applicationPid();
    co_await requireInstallerTools();
    throwIfGone(self);

    const workspace::ProcessContext& context = m_setup.processContext;
    MacOsUpdateScript::Files files;
    files.log = folder + QLatin1Char('/') + installerLogName;
    files.installedMark = folder + QLatin1Char('/') + installerDoneMarkName;
    files.runningBundle = runningBundle();
    const QString script = MacOsUpdateScript::build(file, processId, context.paths(), files);
    const QString scriptPath = writeTempScript(script, QStringLiteral("macos-update"), folder);
    // Its result does not matter: bash is handed the file.
    const QStringList chmodArguments = { QStringLiteral("+x"), scriptPath };
    co_await workspace::tryRunProgram(
        context, context.path(QStringLiteral("/bin/chmod")), chmodArguments, context.probeLimit());
    throwIfGone(self);

    // The next start finds the run's folder, and its log when it failed.
    if (m_setup.preferences)
        m_setup.preferences->setValue(pendingRunKey, folder);
    workspace::startDetachedProcess(context, context.path(QStringLiteral("/bin/bash")), { scriptPath });
    control->installerStarted = true;
    co_await core::sleepFor(m_setup.exitDelay);
    // The app is ending anyway once the service is gone.
    if (self && m_setup.exit)
        m_setup.exit(0);
}

QCoro::Task<> AppUpdateService::requireInstallerTools() const
{
    // The script runs them by name once the app has ended: without them the
    // app would end and never come back.
    const workspace::ExecutableLookup lookup(m_setup.processContext);
    const QStringList tools = { QStringLiteral("hdiutil"), QStringLiteral("ditto"), QStringLiteral("open") };
    for (const QString& tool : tools) {
        const bool found = co_await lookup.commandExists(tool);
        if (!found)
            throw AppUpdateException(
                QStringLiteral("The update cannot be installed on this computer: %1 was not found.").arg(tool));
    }
}

QString AppUpdateService::writeTempScript(const QString& text, const QString& name, const QString& folder) const
{
    // Inside the private download folder, where nobody else can put a file.
    const QString path = QStringLiteral("%1/corvane-app-%2-%3.sh")
                             .arg(folder, name, QString::number(QDateTime::currentMSecsSinceEpoch()));
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw AppUpdateException(QStringLiteral("The installer script cannot be written: %1").arg(file.errorString()));
    return path;
}

void AppUpdateService::throwIfGone(const QPointer<AppUpdateService>& self)
{
    if (!self)
        throw AppUpdateException(QStringLiteral("The update stopped: the app was closed while it ran."));
}

void AppUpdateService::removeFolderLater(const QString& folder)
{
    QTimer::singleShot(m_setup.cleanupDelay, this, [folder] { QDir(folder).removeRecursively(); });
}

QCoro::Task<QString> AppUpdateService::sha256ForFile(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppUpdateException(QStringLiteral("The download cannot be read: %1").arg(file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray block = file.read(hashBlockSize);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            throw AppUpdateException(QStringLiteral("The download cannot be read: %1").arg(file.errorString()));
        hash.addData(block);
        // Other work of the event loop goes on between two blocks.
        co_await core::sleepFor(std::chrono::milliseconds(0));
    }
    co_return QString::fromLatin1(hash.result().toHex());
}

QString AppUpdateService::runningBundle() const
{
    if (!m_setup.runningBundle.isEmpty())
        return m_setup.runningBundle;
    // <bundle>.app/Contents/MacOS/<executable>
    QDir folder(QCoreApplication::applicationDirPath());
    if (folder.dirName() != QLatin1String("MacOS") || !folder.cdUp() || folder.dirName() != QLatin1String("Contents")
        || !folder.cdUp() || !folder.dirName().endsWith(QLatin1String(".app")))
        return QString();
    return folder.absolutePath();
}

QCoro::Task<std::optional<AppUpdateFailureInfo>> AppUpdateService::consumePendingUpdateFailure()
{
    // An installer run killed between its two renames left the installed
    // version aside, and nothing at its place: it goes back first.
    const QStringList putBack
        = MacOsUpdateScript::putBackMovedAsideBundles(m_setup.processContext.path(QStringLiteral("/Applications")));
    for (const QString& line : putBack)
        core::QbLogger::info(QStringLiteral("[AppUpdate] ") + line);
    if (!m_setup.preferences)
        co_return std::nullopt;
    const std::optional<QString> recorded = m_setup.preferences->value(pendingRunKey);
    m_setup.preferences->remove(pendingRunKey);
    // Only a download folder of this app is looked at, and touched.
    const QFileInfo folder(recorded.value_or(QString()));
    if (!folder.isDir() || folder.isSymLink() || !folder.fileName().startsWith(QLatin1String("corvane-app-update-")))
        co_return std::nullopt;
    QDir dir(folder.absoluteFilePath());
    if (MacOsUpdateScript::installedMarkHolds(dir.filePath(installerDoneMarkName)) || !dir.exists(installerLogName)) {
        // Installed, or the script never ran: nothing to tell.
        dir.removeRecursively();
        co_return std::nullopt;
    }
    // The log stays for the user; the image and the script go.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry != installerLogName)
            QFile::remove(dir.filePath(entry));
    }
    // The log tells what this start put back.
    QFile log(dir.filePath(installerLogName));
    if (!putBack.isEmpty() && log.open(QIODevice::Append | QIODevice::Text))
        log.write((putBack.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    co_return AppUpdateFailureInfo { dir.filePath(installerLogName) };
}

QString AppUpdateService::windowsUpdateResultLogPath()
{
    return QDir::tempPath() + QStringLiteral("/corvane-app-update-result.log");
}

} // namespace corvane::update

#include "moc_app_update_service.cpp"
