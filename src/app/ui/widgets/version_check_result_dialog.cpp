/*
 * Shows what a version check found and, when the update has an installable asset, runs the
 * installation from the same window. The constructor chooses the buttons from the result; after
 * that, rebuild() follows the update's state, retranslate() the language and applyColors() the
 * theme. Events of an install travel from the session's stream through takeProgress() into
 * m_progress, and that field decides what the progress box shows and whether the action buttons
 * are enabled. Closing or destroying the dialog ends in cancelUpdate().
 */
#include "version_check_result_dialog.h"

#include "version_row.h"

#include "core/app_exception.h"
#include "core/app_platform.h"
#include "core/service_links.h"
#include "l10n/app_localizations.h"
#include "ui/kit/action_bar.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/linear_progress_bar.h"
#include "ui/kit/localized.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"
#include "update/update_roles.h"

#include "platform/plugins/url_launcher.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace corvane::ui {

namespace {

using update::AppUpdateProgress;
using update::AppUpdateState;

constexpr int dialogWidth = 480;

QPushButton* dialogButton(ButtonVariant variant, const QString& id)
{
    auto* button = new QPushButton;
    setButtonVariant(button, variant);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(18, 18));
    setAutomationId(button, id);
    return button;
}

} // namespace

// m_result is declared before the widgets and so is initialised before them. The version rows have
// to read m_result, not the parameter, which has been moved from by then. One row is highlighted
// at a time: the latest version when there is an update, otherwise the installed one.
VersionCheckResultDialog::VersionCheckResultDialog(
    update::AppVersionCheckResult result, update::UpdateInstaller& installer, QWidget* parent)
    : ModalDialog(parent)
    , m_result(std::move(result))
    , m_installer(installer)
    , m_title(wrappedTextLabel(18, QFont::Bold))
    , m_closeIcon(new QPushButton)
    , m_versionBox(new QFrame)
    , m_installed(new VersionRow(m_result.currentVersionLabel, !m_result.updateAvailable))
    , m_latest(new VersionRow(m_result.latestVersionLabel, m_result.updateAvailable))
    , m_body(wrappedTextLabel(14, QFont::Normal))
    , m_progressBox(new QWidget)
    , m_bar(new LinearProgressBar)
    , m_status(wrappedTextLabel(13, QFont::Normal))
{
    setObjectName(QStringLiteral("local-version-check-dialog"));
    // The window is never narrower than 720 px: the panel always has its
    // full width.
    setSurfaceWidth(dialogWidth, dialogWidth);
    m_title->setObjectName(QStringLiteral("local-version-check-title"));
    m_body->setObjectName(QStringLiteral("local-version-check-body"));
    m_status->setObjectName(QStringLiteral("local-version-check-status"));
    m_bar->setObjectName(QStringLiteral("local-version-check-progress"));
    m_installed->setObjectName(QStringLiteral("local-version-check-installed"));
    m_latest->setObjectName(QStringLiteral("local-version-check-latest"));

    // Header: the title and a close icon.
    m_closeIcon->setFlat(true);
    m_closeIcon->setCursor(Qt::PointingHandCursor);
    m_closeIcon->setFixedSize(32, 32);
    m_closeIcon->setIconSize(QSize(20, 20));
    m_closeIcon->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 16px; background: transparent; }"));
    setAutomationId(m_closeIcon, QStringLiteral("local-version-check-close-icon"));
    connect(m_closeIcon, &QPushButton::clicked, this, &ModalDialog::dismissWithoutResult);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    header->addWidget(m_closeIcon, 0, Qt::AlignTop);

    // The two versions in a box of their own.
    m_versionBox->setObjectName(QStringLiteral("local-version-check-versions"));
    m_versionBox->setAttribute(Qt::WA_StyledBackground);
    auto* versions = new QVBoxLayout(m_versionBox);
    versions->setContentsMargins(16, 12, 16, 12);
    versions->setSpacing(8);
    versions->addWidget(m_installed);
    versions->addWidget(m_latest);

    // The update's progress, shown once an install started.
    auto* progress = new QVBoxLayout(m_progressBox);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    progress->addWidget(m_bar);
    progress->addWidget(m_status);
    m_progressBox->hide();

    // The actions, at the end of the line.
    auto* actions = new ActionBar;
    // Buttons that do not fit the result are not created and their pointers stay null, so later
    // code tests each one before using it.
    if (m_result.updateAvailable) {
        // Without an installable asset the filled button opens the download
        // page itself: a second button of the same text and action would
        // only repeat it.
        if (m_result.asset) {
            m_download = dialogButton(ButtonVariant::outlined, QStringLiteral("local-version-check-download"));
            connect(m_download, &QPushButton::clicked, this, &VersionCheckResultDialog::openDownloadPage);
            actions->add(m_download);
        }
        m_primary = dialogButton(ButtonVariant::filled,
            m_result.asset ? QStringLiteral("local-version-check-install")
                           : QStringLiteral("local-version-check-download-page"));
        connect(m_primary, &QPushButton::clicked, this, &VersionCheckResultDialog::startUpdateInstall);
        actions->add(m_primary);
    } else {
        m_close = dialogButton(ButtonVariant::filled, QStringLiteral("local-version-check-close"));
        connect(m_close, &QPushButton::clicked, this, &ModalDialog::dismissWithoutResult);
        actions->add(m_close);
    }
    auto* actionRow = new QHBoxLayout;
    actionRow->addStretch(1);
    actionRow->addWidget(actions);

    contentLayout()->setSpacing(16);
    contentLayout()->addLayout(header);
    contentLayout()->addWidget(m_versionBox);
    contentLayout()->addWidget(m_body);
    contentLayout()->addWidget(m_progressBox);
    contentLayout()->addLayout(actionRow);

    // Any close stops a running download.
    connect(this, &ModalDialog::finished, this, &VersionCheckResultDialog::cancelUpdate);
    // The first pass over the view. Without localizations retranslate() leaves the texts empty; it
    // runs again when the dialog gets a parent.
    rebuild();
    retranslate();
    applyColors();
}

VersionCheckResultDialog::~VersionCheckResultDialog()
{
    // Covers a dialog deleted without having closed. After a normal close this is a second call,
    // so the session's cancel has to bear being called twice.
    cancelUpdate();
}

bool VersionCheckResultDialog::isBusy() const
{
    // A failed update does not count as busy, which enables the buttons again and allows another
    // try. Every other state, installing included, keeps them disabled until a further event
    // arrives.
    return m_progress && m_progress->state != AppUpdateState::failed;
}

QString VersionCheckResultDialog::progressLabel(const l10n::AppLocalizations& texts, const AppUpdateProgress& progress)
{
    switch (progress.state) {
    case AppUpdateState::downloading:
        return texts.local_update_install_downloading();
    case AppUpdateState::verifying:
        return texts.local_update_install_verifying();
    case AppUpdateState::installing:
        return texts.local_update_install_starting();
    case AppUpdateState::failed:
        break;
    }
    // The message is compared, not shown: exactly "cancelled" selects the cancelled text, and
    // anything else, a missing message included, the general failure text.
    return progress.message == QStringLiteral("cancelled") ? texts.local_update_install_cancelled()
                                                           : texts.local_update_install_failed();
}

void VersionCheckResultDialog::startUpdateInstall()
{
    // The filled button is connected here in both cases, so this is where an update without an
    // asset turns into a visit to the download page.
    if (!m_result.asset) {
        openDownloadPage();
        return;
    }
    if (isBusy())
        return;
    // A new session replaces the former one and its subscription.
    delete m_progressSubscription.data();
    m_updateSession = m_installer.install(*m_result.asset);
    // Set before the stream has reported anything, so that rebuild() shows the progress box and
    // disables the buttons at once. From here on isBusy() also turns away a second start.
    m_progress = AppUpdateProgress { AppUpdateState::downloading, 0, 0, std::nullopt };
    m_progressSubscription = new QObject(this);
    m_updateSession->progress.setReadableHandler(m_progressSubscription, [this] { takeProgress(); });
    rebuild();
}

void VersionCheckResultDialog::takeProgress()
{
    if (!m_updateSession)
        return;
    // One notification may stand for several waiting events, so the stream is read until it is
    // empty. The last event taken stays in m_progress and is the one the view keeps showing.
    while (const std::optional<AppUpdateProgress> event = m_updateSession->progress.take()) {
        m_progress = *event;
        rebuild();
    }
}

void VersionCheckResultDialog::openDownloadPage()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    bool opened = false;
    // opened stays false when there is no launcher, when the launcher reports failure and when the
    // address cannot be had. These cases share the notice below.
    if (platform::UrlLauncher* launcher = core::AppPlatform::plugins().urlLauncher.data()) {
        try {
            // The locale goes into the address of the page; English stands in when the dialog
            // finds no localizations.
            const QLocale locale(texts ? texts->localeName() : QStringLiteral("en"));
            opened = launcher->launch(QUrl(core::corvaneSetupAppUrl(locale)));
        } catch (const core::StateError&) {
            // No homepage in this build: nothing to open.
        }
    }
    // The notice needs both its text and a root notice area; if either is missing, the failure
    // passes silently.
    if (!opened && texts) {
        if (NoticeArea* notices = NoticeArea::root())
            notices->showText(texts->local_update_available_open_failed());
    }
}

void VersionCheckResultDialog::cancelUpdate()
{
    // The subscription goes first, so that events caused by the cancelling do not reach a dialog
    // that is closing. m_progress keeps its last value.
    delete m_progressSubscription.data();
    if (m_updateSession && m_updateSession->cancel)
        m_updateSession->cancel();
}

void VersionCheckResultDialog::rebuild()
{
    // Brings the progress box and the buttons in line with m_progress. It has to run after each
    // change of that field, because nothing else watches it.
    m_progressBox->setVisible(m_progress.has_value());
    if (m_progress) {
        // After a failure the line says why; a busy bar would promise more.
        m_bar->setVisible(m_progress->state != AppUpdateState::failed);
        m_bar->setValue(m_progress->progress());
        if (const l10n::AppLocalizations* texts = findLocalizations(this))
            m_status->setText(progressLabel(*texts, *m_progress));
    }
    const bool busy = isBusy();
    // The Close button is not in this list: it exists only without an update, when no install can
    // start.
    for (QPushButton* button : { m_download, m_primary }) {
        if (button)
            button->setEnabled(!busy);
    }
    // The colour of the status line depends on whether the update failed, so a change of state
    // needs new colours as well.
    applyColors();
}

void VersionCheckResultDialog::changeEvent(QEvent* event)
{
    // Texts and palette are both looked up from this widget, so a new parent can change either of
    // them, just as a switch of language or theme does.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        applyColors();
    ModalDialog::changeEvent(event);
}

void VersionCheckResultDialog::retranslate()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    // Without localizations the texts already set stay as they are.
    if (!texts)
        return;
    const bool update = m_result.updateAvailable;
    m_title->setText(
        update ? texts->local_version_check_update_available_title() : texts->local_version_check_up_to_date_title());
    m_closeIcon->setToolTip(texts->corvane_action_close());
    m_closeIcon->setAccessibleDescription(texts->corvane_action_close());
    m_installed->setLabel(texts->local_version_check_local_label());
    m_latest->setLabel(texts->local_version_check_latest_label());
    // Three cases: up to date, an update that can be installed here, and an update that can only
    // be downloaded from its page.
    if (!update)
        m_body->setText(texts->local_version_check_up_to_date_body());
    else if (m_result.asset)
        m_body->setText(texts->local_version_check_update_available_body());
    else
        m_body->setText(texts->local_version_check_update_download_only_body());
    const auto label = [](QPushButton* button, const QString& text) {
        button->setText(text);
        button->setAccessibleDescription(text);
    };
    if (m_download)
        label(m_download, texts->local_update_available_download());
    if (m_primary)
        label(m_primary,
            m_result.asset ? texts->local_update_install_button() : texts->local_update_available_download());
    if (m_close)
        label(m_close, texts->corvane_action_close());
    // The status line is made again from the stored event, so a switch of language during a
    // download does not have to wait for the next event.
    if (m_progress)
        m_status->setText(progressLabel(*texts, *m_progress));
}

void VersionCheckResultDialog::applyColors()
{
    const AppColorPalette& colors = AppColors::of(this);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(colors.textPrimary)));
    m_body->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(colors.textSecondary)));
    // The selector names this one box. A QLabel is a QFrame too, so a rule for QFrame alone would
    // draw the border around the labels inside it as well.
    m_versionBox->setStyleSheet(QStringLiteral("QFrame#local-version-check-versions { background: %1;"
                                               " border: 1px solid %2; border-radius: 8px; }")
                                    .arg(CorvaneTheme::css(colors.surfaceMuted), CorvaneTheme::css(colors.border)));
    m_installed->setColors(colors.textPrimary, colors.textSecondary);
    m_latest->setColors(colors.textPrimary, colors.textSecondary);
    const bool failed = m_progress && m_progress->state == AppUpdateState::failed;
    m_status->setStyleSheet(
        QStringLiteral("color: %1;").arg(CorvaneTheme::css(failed ? colors.danger : colors.textSecondary)));
    m_closeIcon->setIcon(IconFont::icon(QStringLiteral("close"), colors.textSecondary, 20));
    if (m_download)
        m_download->setIcon(IconFont::icon(QStringLiteral("open_in_new"), colors.textPrimary));
    // White whatever the theme, unlike the other icons, because this one sits on the filled
    // button.
    if (m_primary)
        m_primary->setIcon(IconFont::icon(
            m_result.asset ? QStringLiteral("system_update") : QStringLiteral("download"), QColor(Qt::white)));
}

// The result is taken by value and moved into the dialog. The installer stays a reference and has
// to live until the dialog is gone, which can be long after the caller's first suspension.
QCoro::Task<> showVersionCheckResultDialog(
    update::AppVersionCheckResult result, update::UpdateInstaller& installer, RouteStack* navigator)
{
    auto* dialog = new VersionCheckResultDialog(std::move(result), installer);
    co_await dialog->open(navigator);
}

} // namespace corvane::ui

#include "moc_version_check_result_dialog.cpp"
