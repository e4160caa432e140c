/*
 * Follows one running session and turns its events into a message, step rows and a log, then
 * closes with true or false. The watcher feeds handleEvent and, when the stream ends,
 * handleStreamEnd; both update the state fields and call rebuild, which derives the widgets from
 * them. Two similar names must be kept apart: m_finished says that the session has ended,
 * isFinished() that the dialog has. The main button works only after the first, and the handlers
 * do nothing after the second.
 */
#include "install_tool_dialog.h"

#include "install_cancel_confirm_dialog.h"
#include "install_progress_header.h"
#include "install_progress_step_row.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/bounded_scroll_area.h"
#include "ui/kit/button_tone.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/circular_spinner.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/show_layout_items.h"
#include "ui/kit/themed_label.h"
#include "workspace/progress/tool_install_session_watcher.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace corvane::ui {

namespace {

using workspace::DeveloperToolInstallState;

// A failure's mark in this dialog's log.
const QColor failureMarkColor(0xFF, 0x7F, 0x8B);
// The window's height less this is the panel's most.

} // namespace

// The order of the members matters: the cancel action is taken from the session before the session
// is moved into the watcher, and the title is stored before its label reads it.
InstallToolDialog::InstallToolDialog(QString title, workspace::ToolInstallSession session, QWidget* parent)
    : ModalDialog(parent)
    , m_title(std::move(title))
    , m_cancel(session.cancelAction())
    , m_watcher(new workspace::ToolInstallSessionWatcher(std::move(session), this))
    , m_body(new BoundedScrollArea(400))
    , m_titleLabel(new ThemedLabel(m_title))
    , m_message(new ThemedLabel)
    , m_stepsView(new QWidget)
    , m_stepsLayout(new QVBoxLayout(m_stepsView))
    , m_loading(new CircularSpinner(48, 4))
    , m_log(new InstallLogSection)
    , m_buttonRow(new QWidget)
    , m_mainButton(new QPushButton)
{
    setObjectName(QStringLiteral("local-install-tool-dialog"));
    setBarrierDismissible(false);
    setSurfaceWidth(widest, widest);

    m_titleLabel->setObjectName(QStringLiteral("local-install-tool-title"));
    m_titleLabel->setFontSpec(20, QFont::Bold);
    m_titleLabel->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("local-install-tool-message"));
    m_message->setColorRole(&AppColorPalette::textSecondary);
    m_message->setWordWrap(true);
    m_stepsView->setObjectName(QStringLiteral("local-install-tool-steps"));
    m_stepsLayout->setContentsMargins(0, 0, 0, 0);
    m_stepsLayout->setSpacing(0);
    m_stepsView->hide();
    m_loading->setObjectName(QStringLiteral("local-install-tool-loading"));
    m_log->setFailureColor(failureMarkColor);
    connect(m_log, &InstallLogSection::toggled, this, [this] {
        m_logExpanded = !m_logExpanded;
        rebuild();
    });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(m_titleLabel);
    column->addWidget(m_message);
    column->addWidget(m_stepsView);
    column->addWidget(m_loading, 0, Qt::AlignHCenter);
    column->addWidget(m_log);
    m_body->replaceContent(content);

    setButtonVariant(m_mainButton, ButtonVariant::filled);
    setAutomationId(m_mainButton, QStringLiteral("local-install-tool-main"));
    // The button closes with the outcome of the session, which is false after a failure, a cancel
    // or a stream that broke off.
    connect(m_mainButton, &QPushButton::clicked, this, [this] {
        if (m_finished)
            done(m_succeeded);
    });
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // Without a cancel action the button is never made and its pointer stays null, so rebuild
    // tests it first.
    if (m_cancel) {
        m_cancelButton = new QPushButton;
        setButtonVariant(m_cancelButton, ButtonVariant::text);
        setButtonTone(m_cancelButton, &AppColorPalette::danger);
        setAutomationId(m_cancelButton, QStringLiteral("local-install-tool-cancel"));
        connect(m_cancelButton, &QPushButton::clicked, this, [this] { core::spawnDetached(requestCancel()); });
        buttons->addWidget(m_cancelButton);
    }
    buttons->addWidget(m_mainButton);

    contentLayout()->setSpacing(20);
    contentLayout()->addWidget(m_body);
    contentLayout()->addWidget(m_buttonRow);

    // Connected last, when the widgets that rebuild fills are all in place.
    connect(m_watcher, &workspace::ToolInstallSessionWatcher::progressed, this, &InstallToolDialog::handleEvent);
    connect(m_watcher, &workspace::ToolInstallSessionWatcher::finished, this, &InstallToolDialog::handleStreamEnd);
    rebuild();
}

void InstallToolDialog::handleEvent(const workspace::ToolInstallProgress& event)
{
    if (isFinished())
        return;
    m_events.append(event);
    // An event without steps leaves the former ones standing, so the rows don't vanish when a
    // plain message follows.
    if (!event.steps().isEmpty())
        m_steps = event.steps();
    // Both flags are taken from the latest event alone; an earlier event has no say in them.
    m_succeeded = event.state() == DeveloperToolInstallState::success;
    m_finished = event.isFinal();
    rebuild();
    // The timer belongs to the dialog and is dropped with it. The check inside is needed because
    // the main button is enabled by now and a click may have closed the dialog first.
    if (m_succeeded) {
        // Shown for one frame, then closed with the outcome.
        QTimer::singleShot(0, this, [this] {
            if (!isFinished())
                done(true);
        });
    }
}

// When a final event came before, its outcome stands and the end of the stream changes nothing.
void InstallToolDialog::handleStreamEnd()
{
    // A stream that closed without a final event ends like a failure, so
    // the dialog can be closed.
    if (isFinished() || m_finished)
        return;
    m_finished = true;
    m_succeeded = false;
    rebuild();
}

// The flag is tested after the wait, so two confirmations can't run the cancel action twice. It is
// set and shown before the action runs, so the button is already disabled if the action reports
// back at once. The dialog stays open and waits for the session to end.
QCoro::Task<> InstallToolDialog::requestCancel()
{
    const QPointer<InstallToolDialog> self(this);
    const bool confirmed = co_await confirmInstallCancel(this, m_title);
    if (!self || isFinished() || !confirmed || m_cancelRequested)
        co_return;
    m_cancelRequested = true;
    rebuild();
    m_cancel();
}

void InstallToolDialog::rebuild()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    m_message->setText(m_events.isEmpty() ? texts->local_install_preparing() : m_events.constLast().message());
    rebuildSteps(*texts);
    // The spinner stands in for missing steps and goes for good once steps arrive or the session
    // ends.
    m_loading->setVisible(m_steps.isEmpty() && !m_finished);

    QList<InstallLogLine> lines;
    lines.reserve(m_events.size());
    for (const workspace::ToolInstallProgress& event : std::as_const(m_events))
        lines.append({ event.message(), event.state() });
    m_log->present(*texts, lines, m_logExpanded);

    // After a confirmed cancel the button stays visible but disabled, and it disappears when the
    // session has ended.
    if (m_cancelButton) {
        m_cancelButton->setText(texts->corvane_action_cancel());
        m_cancelButton->setVisible(!m_finished);
        m_cancelButton->setEnabled(!m_cancelRequested);
    }
    m_mainButton->setText(m_finished ? texts->corvane_action_close() : texts->local_action_running());
    m_mainButton->setEnabled(m_finished);
}

// Rebuilds the rows only when a step differs in id, label or status, so a run of events that only
// bring messages leaves them in place.
void InstallToolDialog::rebuildSteps(const l10n::AppLocalizations& texts)
{
    const auto same = [](const workspace::InstallProgressStep& a, const workspace::InstallProgressStep& b) {
        return a.id() == b.id() && a.label() == b.label() && a.status() == b.status();
    };
    // The sizes are compared first because std::equal takes no end for the second list: three new
    // steps against two built ones would read past it. The count test lets an empty list through
    // to the code that hides the view.
    if (m_stepsBuiltFor.size() == m_steps.size()
        && std::equal(m_steps.cbegin(), m_steps.cend(), m_stepsBuiltFor.cbegin(), same) && m_stepsLayout->count() > 0)
        return;
    m_stepsBuiltFor = m_steps;
    clearLayout(m_stepsLayout);
    m_stepsView->setVisible(!m_steps.isEmpty());
    if (m_steps.isEmpty())
        return;
    m_stepsLayout->addWidget(new InstallProgressHeader(texts, m_steps));
    m_stepsLayout->addSpacing(8);
    // The last argument tells a row whether another one follows: for three steps it is true, true,
    // false.
    for (qsizetype i = 0; i < m_steps.size(); ++i)
        m_stepsLayout->addWidget(new InstallProgressStepRow(texts, m_steps.at(i), i + 1 < m_steps.size()));
    showLayoutItems(m_stepsLayout);
}

void InstallToolDialog::changeEvent(QEvent* event)
{
    // Texts found only now, or in a new language, can change the height of the button row, so the
    // body is fitted after the rebuild.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) {
        rebuild();
        fitBody();
    }
    ModalDialog::changeEvent(event);
}

void InstallToolDialog::resizeEvent(QResizeEvent* event)
{
    ModalDialog::resizeEvent(event);
    fitBody();
}

// The title and message lie inside the scrolling body, so only the button row's height is passed.
void InstallToolDialog::fitBody()
{
    // Everything above the button row scrolls when the panel would be taller
    // than the window allows.
    m_body->setHeightLimit(scrollingBodyHeight({ m_buttonRow->sizeHint().height() }));
}

// A dialog that closes without a result counts as false.
QCoro::Task<bool> showInstallToolDialog(QWidget* context, QString title, workspace::ToolInstallSession session)
{
    auto* dialog = new InstallToolDialog(std::move(title), std::move(session));
    const std::optional<bool> result = co_await showDialog<bool>(dialog, RouteStack::of(context));
    co_return result.value_or(false);
}

} // namespace corvane::ui

#include "moc_install_tool_dialog.cpp"
