/*
 * Shows the Git identity and the state of the Git token for the workspace. Two loads start in the
 * constructor and run independently: loadIdentity, and the token check in m_token, which is handed
 * rebuild as its callback. The dialog has no partial updates; rebuild clears the column and builds
 * it again from the identity, its loaded flag and the token state. A new parent or language goes
 * through the same path.
 */
#include "git_setup_dialog.h"

#include "git_token_check.h"
#include "git_token_status_panel.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "core/qb_logger.h"
#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/circular_spinner.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/show_layout_items.h"
#include "ui/kit/themed_label.h"
#include "ui/tools/token_validity.h"
#include "workspace/service/git_setup_operations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

GitSetupDialog::GitSetupDialog(
    session::AuthSessionService& session, workspace::GitSetupOperations& workspace, QWidget* parent)
    : ModalDialog(parent)
    , m_workspace(workspace)
    , m_token(*this, session, workspace, &GitTokenCheck::inspectStoredToken,
          QStringLiteral("[GitSetupDialog] The Git token status could not be loaded: "), [this] { rebuild(); })
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("local-git-setup-dialog"));
    setSurfaceWidth(400, 400);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    contentLayout()->addWidget(m_content);
    // Started last, because a task runs at once up to its first suspension and may reach rebuild
    // straight away, which needs the column to be in place.
    core::spawnDetached(loadIdentity());
    core::spawnDetached(m_token.run(false));
}

// Reads the identity and then redraws. A failed read is logged and otherwise treated like a
// missing identity, so the dialog stays usable.
QCoro::Task<> GitSetupDialog::loadIdentity()
{
    const QPointer<GitSetupDialog> self(this);
    std::optional<workspace::GitIdentity> identity;
    try {
        identity = co_await m_workspace.loadGitIdentity();
    } catch (...) {
        core::QbLogger::info(QStringLiteral("[GitSetupDialog] The Git identity could not be read: ")
            + core::describeException(std::current_exception()));
    }
    // The dialog may have been closed and deleted during the wait, so no member may be touched
    // before this check.
    if (!self)
        co_return;
    m_identity = identity;
    // Set after a failure as well, otherwise the spinner would stay for good. It tells "not read
    // yet" apart from "read, but nothing there", which an empty m_identity alone cannot.
    m_identityLoaded = true;
    rebuild();
}

// The texts come from the dialog's surroundings, so the content can first be built once there is a
// parent that provides them.
void GitSetupDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        rebuild();
    ModalDialog::changeEvent(event);
}

// Builds a small caption above its value. The value can be selected with the mouse for copying;
// the widget has no parent until the caller adds it to a layout.
QWidget* GitSetupDialog::infoColumn(const QString& label, const QString& value) const
{
    auto* column = new QWidget;
    auto* caption = new ThemedLabel(label);
    caption->setFontSpec(12, QFont::Bold);
    caption->setColorRole(&AppColorPalette::textSecondary);
    auto* text = new ThemedLabel(value);
    text->setObjectName(QStringLiteral("local-git-info-value"));
    text->setFontSpec(14);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(caption);
    layout->addWidget(text);
    return column;
}

// Draws the whole content from the current state. Without localizations it returns before
// clearing, so what was there stays.
void GitSetupDialog::rebuild()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    clearLayout(m_column);
    // These point at widgets of the content just cleared. They are reset before the early return
    // below, so they stay null while the spinner shows.
    m_check = nullptr;
    m_close = nullptr;
    m_panel = nullptr;

    // The identity decides when the real content appears: if the token check finishes first, its
    // result waits behind the spinner until loadIdentity rebuilds.
    if (!m_identityLoaded) {
        auto* spinner = new CircularSpinner(24, 2.5);
        spinner->setObjectName(QStringLiteral("local-git-setup-loading"));
        m_column->addWidget(spinner, 0, Qt::AlignCenter);
        showLayoutItems(m_column);
        return;
    }
    // Name and email are shown or replaced together: an identity that is not configured gives "not
    // set" for both.
    const bool configured = m_identity && m_identity->isConfigured();
    const QString name = configured ? m_identity->name() : texts->local_value_not_set();
    const QString email = configured ? m_identity->email() : texts->local_value_not_set();
    const QString root = m_workspace.workspaceRoot();

    auto* title = new ThemedLabel(texts->local_git_configure_title());
    title->setFontSpec(20, QFont::Bold);
    title->setWordWrap(true);
    auto* body = new ThemedLabel(
        configured ? texts->local_git_configured_body(root) : texts->local_git_not_configured_body(root));
    body->setObjectName(QStringLiteral("local-git-setup-body"));
    body->setColorRole(&AppColorPalette::textSecondary);
    body->setWordWrap(true);
    auto* values = new QHBoxLayout;
    values->setSpacing(16);
    values->addWidget(infoColumn(texts->corvane_label_name(), name), 1, Qt::AlignTop);
    values->addWidget(infoColumn(texts->corvane_label_email(), email), 1, Qt::AlignTop);

    m_column->addWidget(title);
    m_column->addWidget(body);
    m_column->addLayout(values);

    const std::optional<workspace::GitConnectionStatus>& status = m_token.status();
    // While a check runs there is a progress line in place of the panel and no check button, so
    // m_check and m_panel stay null.
    if (m_token.state() == TokenLoad::running) {
        m_column->addWidget(GitTokenStatusPanel::checkingLine(texts->local_git_token_checking()));
    } else {
        m_check = new QPushButton(texts->local_action_check());
        setButtonVariant(m_check, ButtonVariant::text);
        setAutomationId(m_check, QStringLiteral("local-git-setup-check"));
        connect(m_check, &QPushButton::clicked, this, [this] { core::spawnDetached(m_token.run(true)); });
        // No status outside a running check means that loading failed: the panel is then
        // unhealthy, with the general failure text in place of the status message.
        const bool loaded = status.has_value();
        const bool healthy = loaded && status->valid();
        const QString text = loaded ? status->message() : texts->local_status_load_failed();
        std::optional<QString> validity;
        // Depends on a token being there, not on its being valid, so an invalid token can still
        // show its validity beside the unhealthy state.
        if (loaded && status->hasToken())
            validity = texts->local_token_valid_for(gitValidityLabel(*texts, *status));
        // The check button goes into the panel instead of the column, next to the result it
        // renews.
        m_panel = new GitTokenStatusPanel(healthy, text, validity, m_check);
        m_column->addWidget(m_panel);
    }

    m_close = new QPushButton(texts->corvane_action_close());
    setButtonVariant(m_close, ButtonVariant::filled);
    setAutomationId(m_close, QStringLiteral("local-git-setup-close"));
    connect(m_close, &QPushButton::clicked, this, &ModalDialog::dismissWithoutResult);
    m_column->addSpacing(4);
    m_column->addWidget(m_close, 0, Qt::AlignRight);
    showLayoutItems(m_column);
}

// Completes when the dialog's open does and returns no answer. Both loads already start with the
// construction, before the dialog is opened on the route stack.
QCoro::Task<> showGitSetupDialog(
    QWidget* context, session::AuthSessionService& session, workspace::GitSetupOperations& workspace)
{
    auto* dialog = new GitSetupDialog(session, workspace);
    co_await dialog->open(RouteStack::of(context));
}

} // namespace corvane::ui

#include "moc_git_setup_dialog.cpp"
