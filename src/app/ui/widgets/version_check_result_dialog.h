#pragma once

#include "ui/kit/modal_dialog.h"
#include "update/app_update_progress.h"
#include "update/app_update_session.h"
#include "update/app_version_check_result.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::update {
class UpdateInstaller;
}

namespace corvane::ui {

class LinearProgressBar;
class RouteStack;
class VersionRow;

// The outcome of a version check: up to date, or a newer version with the
// download page and, when the manifest has a download for this machine, an
// in-app update with a progress bar and a status line. A click outside
// closes it; any close cancels a running download.
class VersionCheckResultDialog final : public ModalDialog {
    Q_OBJECT
public:
    // installer: installs the update; it outlives the dialog.
    VersionCheckResultDialog(
        update::AppVersionCheckResult result, update::UpdateInstaller& installer, QWidget* parent = nullptr);
    ~VersionCheckResultDialog() override;

    const update::AppVersionCheckResult& result() const { return m_result; }
    // The last event of the update, or none before the first install.
    const std::optional<update::AppUpdateProgress>& progress() const { return m_progress; }
    // Downloading, verifying or installing.
    bool isBusy() const;

    // The status line of an event: the dialog's own texts, never the
    // service's message.
    static QString progressLabel(const l10n::AppLocalizations& texts, const update::AppUpdateProgress& progress);

    QPushButton* closeIconButton() const { return m_closeIcon; }
    // With an update: the filled button (install, or without an asset the
    // download page) and, beside an install, the outlined download button.
    // Without an update: the Close button.
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* primaryButton() const { return m_primary; }
    QPushButton* closeButton() const { return m_close; }
    LinearProgressBar* progressBar() const { return m_bar; }
    QLabel* statusLabel() const { return m_status; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void startUpdateInstall();
    void openDownloadPage();
    void takeProgress();
    void cancelUpdate();
    void rebuild();
    void retranslate();
    void applyColors();

    update::AppVersionCheckResult m_result;
    update::UpdateInstaller& m_installer;
    std::optional<update::AppUpdateSession> m_updateSession;
    // The context of the current session's stream: replaced with the
    // session, so a former stream reaches the dialog no more.
    QPointer<QObject> m_progressSubscription;
    std::optional<update::AppUpdateProgress> m_progress;

    QLabel* m_title;
    QPushButton* m_closeIcon;
    QWidget* m_versionBox;
    VersionRow* m_installed;
    VersionRow* m_latest;
    QLabel* m_body;
    QWidget* m_progressBox;
    LinearProgressBar* m_bar;
    QLabel* m_status;
    QPushButton* m_download = nullptr;
    QPushButton* m_primary = nullptr;
    QPushButton* m_close = nullptr;
};

// Shows the dialog for a result on the route stack (the root one when none
// is given) and completes when it has closed.
QCoro::Task<> showVersionCheckResultDialog(
    update::AppVersionCheckResult result, update::UpdateInstaller& installer, RouteStack* navigator = nullptr);

} // namespace corvane::ui
