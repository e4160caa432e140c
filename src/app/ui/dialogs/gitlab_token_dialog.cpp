/*
 * Shows the token status and lets the user check it again. The constructor starts the first load,
 * the load calls rebuild() when it starts and when its result is kept, and the check button starts
 * the next load. rebuild() makes the whole column anew from the state of m_load, so the widgets it
 * creates last only until the next call, which a change of language or parent also brings.
 */
#include "gitlab_token_dialog.h"

#include "git_token_check.h"
#include "git_token_status_panel.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/show_layout_items.h"
#include "ui/kit/themed_label.h"
#include "ui/tools/token_validity.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

GitlabTokenDialog::GitlabTokenDialog(
    session::AuthSessionService& session, workspace::GitSetupOperations& workspace, QWidget* parent)
    : ModalDialog(parent)
    , m_load(*this, session, workspace, &GitTokenCheck::inspectStoredGitlabToken,
          QStringLiteral("[GitlabTokenDialog] The token status could not be loaded: "), [this] { rebuild(); })
    , m_column(new QVBoxLayout)
{
    setObjectName(QStringLiteral("local-gitlab-token-dialog"));
    setSurfaceWidth(420, 420);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    contentLayout()->addLayout(m_column);
    // This comes last because run() starts at once and calls rebuild() before its first wait, when
    // m_column must already exist.
    core::spawnDetached(m_load.run(false));
}

void GitlabTokenDialog::changeEvent(QEvent* event)
{
    // rebuild() does nothing while no texts are found, so a new parent is another chance to fill a
    // dialog that was made without one.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        rebuild();
    ModalDialog::changeEvent(event);
}

void GitlabTokenDialog::rebuild()
{
    // Leaving before clearLayout() keeps the old content and the pointers to it as they are.
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    clearLayout(m_column);
    // Reset with the widgets they point to, so the accessors give null during a load.
    m_checkAgain = nullptr;
    m_close = nullptr;
    m_panel = nullptr;

    auto* title = new ThemedLabel(texts->local_gitlab_token_title());
    title->setFontSpec(20, QFont::Bold);
    title->setWordWrap(true);
    auto* body = ThemedLabel::wrapped(texts->local_gitlab_token_body(), &AppColorPalette::textSecondary);
    m_column->addWidget(title);
    m_column->addWidget(body);

    // The check button is missing in this state as well, so the user cannot start a second load
    // while one runs.
    if (m_load.state() == StatusLoad::running) {
        // Nothing else: until the status is there, only a click outside
        // closes the dialog.
        m_column->addWidget(GitTokenStatusPanel::checkingLine(texts->local_token_checking()));
        showLayoutItems(m_column);
        return;
    }
    const std::optional<workspace::GitlabCliConnectionStatus>& status = m_load.status();
    const bool loaded = status.has_value();
    // A token that is valid but not usable still gives an unhealthy panel. After a failed load the
    // test stops at loaded, before the empty status is read.
    const bool healthy = loaded && status->hasToken() && status->valid() && status->usable();
    const QString text = loaded ? status->message() : texts->local_status_load_failed();
    std::optional<QString> validity;
    // A failed load has no validity to tell, so the panel then shows only the failure text.
    if (loaded)
        validity = texts->local_token_valid_for(gitlabTokenValidityLabel(*texts, *status));
    m_panel = new GitTokenStatusPanel(healthy, text, validity);
    m_column->addWidget(m_panel);

    m_checkAgain = new QPushButton(texts->local_action_check_again());
    setButtonVariant(m_checkAgain, ButtonVariant::text);
    setAutomationId(m_checkAgain, QStringLiteral("local-gitlab-token-check-again"));
    connect(m_checkAgain, &QPushButton::clicked, this, [this] { core::spawnDetached(m_load.run(true)); });
    m_close = new QPushButton(texts->corvane_action_close());
    setButtonVariant(m_close, ButtonVariant::filled);
    setAutomationId(m_close, QStringLiteral("local-gitlab-token-close"));
    connect(m_close, &QPushButton::clicked, this, [this] { done(true); });
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(m_checkAgain);
    row->addWidget(m_close);
    m_column->addWidget(buttons);
    showLayoutItems(m_column);
}

QCoro::Task<std::optional<bool>> showGitlabTokenDialog(
    QWidget* context, session::AuthSessionService& session, workspace::GitSetupOperations& workspace)
{
    auto* dialog = new GitlabTokenDialog(session, workspace);
    co_return co_await showDialog<bool>(dialog, RouteStack::of(context));
}

} // namespace corvane::ui

#include "moc_gitlab_token_dialog.cpp"
