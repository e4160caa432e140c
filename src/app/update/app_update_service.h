#pragma once

#include "app_update_download.h"
#include "app_update_failure_info.h"
#include "app_update_session.h"
#include "remote_app_update_asset.h"
#include "update_roles.h"

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::update {

// Installs the update that the version check found: downloads it into a
// private temporary folder while reporting progress, checks its SHA-256
// against the manifest, starts the installer script detached and ends the
// app shortly afterwards, so that the script can put the new version in
// place and open it.
class AppUpdateService final : public QObject, public UpdateInstaller {
    Q_OBJECT
public:
    // Ends the process with an exit code (the app: QCoreApplication::exit).
    using ProcessExit = std::function<void(int exitCode)>;

    struct Setup {
        // Fixed system paths (the Applications folder, /bin/bash, /bin/chmod)
        // and the environment of the installer.
        workspace::ProcessContext processContext = workspace::ProcessContext();
        ProcessExit exit;
        // The process whose end the installer waits for; the app's own when
        // not set.
        std::function<qint64()> processId;
        // Where the private download folders go; the system's temporary
        // folder when empty.
        QString temporaryFolder;
        // Keeps the folder of an installer run for the next start, which
        // tells of a failed run (none: nothing is kept).
        platform::PreferenceStore* preferences = nullptr;
        // The bundle of the running app, opened again when an installer run
        // fails before it knows the installed bundle; empty: the app's own
        // when it runs from a bundle.
        QString runningBundle;
        AppUpdateDownload::Limits download;
        // From the start of the installer to the end of the app.
        std::chrono::milliseconds exitDelay = std::chrono::milliseconds(700);
        // A download folder left behind is removed this long after the
        // install ended (if the app still runs).
        std::chrono::milliseconds cleanupDelay = std::chrono::minutes(30);
    };

    explicit AppUpdateService(Setup setup, QObject* parent = nullptr);
    ~AppUpdateService() override;
    Q_DISABLE_COPY_MOVE(AppUpdateService)

    // Starts installing the asset and answers its session at once. Every
    // failure is the session's last event (state failed); install itself
    // never raises.
    AppUpdateSession install(RemoteAppUpdateAsset asset) override;

    // The SHA-256 of the file as lower-case hexadecimal text, read block by
    // block without holding up the event loop. Raises AppUpdateException when
    // the file cannot be read.
    static QCoro::Task<QString> sha256ForFile(QString path);
    // The installer run an earlier start of the app began: its log when it
    // failed, else none. Told once; a run that went well leaves nothing
    // behind, a failed one only its log. First, an installed version that a
    // killed run left aside, with nothing at its place, is put back (logged,
    // and told in that log).
    QCoro::Task<std::optional<AppUpdateFailureInfo>> consumePendingUpdateFailure() override;
    // The system temporary folder + "/corvane-app-update-result.log".
    static QString windowsUpdateResultLogPath();

    // The preference that names the folder of the last installer run.
    static inline const QString pendingRunKey = QStringLiteral("corvane_app_update_pending_run");

private:
    struct Control;
    using Stream = workspace::ProgressStream<AppUpdateProgress>;

    QCoro::Task<> runInstall(RemoteAppUpdateAsset asset, Stream stream, std::shared_ptr<Control> control);
    QCoro::Task<> startInstaller(
        QString file, RemoteAppUpdateAsset asset, QString folder, std::shared_ptr<Control> control);
    QCoro::Task<> startMacOsInstaller(QString file, QString folder, std::shared_ptr<Control> control);
    QCoro::Task<> requireInstallerTools() const;
    QString writeTempScript(const QString& text, const QString& name, const QString& folder) const;
    QString runningBundle() const;
    void removeFolderLater(const QString& folder);
    static void throwIfGone(const QPointer<AppUpdateService>& self);

    Setup m_setup;
    // Shared with the download of the moment, which can outlive the service.
    // The last of the two deletes it at once, so that Qt's network thread of
    // it ends before the app does; an install lets go of it where it ends,
    // never inside a signal of the manager or of one of its replies.
    std::shared_ptr<QNetworkAccessManager> m_network;
};

} // namespace corvane::update
