/*
 * Builds a modal dialog from a request and answers with one enum value passed to done(). The
 * constructor creates the lasting widgets and wires their clicks, while rebuild writes the texts
 * and makes the tool rows. Because rebuild depends on localizations found from the widget itself,
 * changeEvent repeats it when the parent or the language changes. The coroutine at the end creates
 * the dialog, shows it on the context's route stack and passes the answer on to the awaiting
 * caller.
 */
#include "missing_dev_tools_dialog.h"

#include "missing_dev_tool_row.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/bounded_scroll_area.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace corvane::ui {

namespace {

constexpr int missingToolRowGap = 10;
constexpr int missingToolListHeight = 360;

} // namespace

MissingDevToolsDialog::MissingDevToolsDialog(MissingDevToolsRequest request, QWidget* parent)
    : ModalDialog(parent)
    , m_request(std::move(request))
    , m_closeIcon(new IconButton(QStringLiteral("close")))
    , m_title(new ThemedLabel)
    , m_body(new ThemedLabel)
    , m_list(new BoundedScrollArea(missingToolListHeight))
    , m_primary(new QPushButton)
{
    setObjectName(QStringLiteral("local-missing-tools-dialog"));
    setSurfaceWidth(480, 480);
    setAutomationId(m_closeIcon, QStringLiteral("local-missing-tools-close"));
    // The answer travels as a QVariant holding the enum, the same type that
    // showMissingDevToolsDialog asks showDialog for. The three buttons must keep using that type,
    // or the answer could not be read back.
    connect(m_closeIcon, &QAbstractButton::clicked, this,
        [this] { done(QVariant::fromValue(MissingDevToolsDialogResult::dismissed)); });
    m_title->setFontSpec(20, QFont::Bold);
    m_title->setWordWrap(true);
    m_body->setObjectName(QStringLiteral("local-missing-tools-body"));
    m_body->setColorRole(&AppColorPalette::textSecondary);
    m_body->setWordWrap(true);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    header->addWidget(m_closeIcon, 0, Qt::AlignTop);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // The button is created only when going on is allowed. Otherwise m_proceed keeps its null
    // initializer, which is why rebuild tests it before setting a text.
    if (m_request.allowProceedAnyway) {
        m_proceed = new QPushButton;
        setButtonVariant(m_proceed, ButtonVariant::text);
        setAutomationId(m_proceed, QStringLiteral("local-missing-tools-proceed"));
        connect(m_proceed, &QPushButton::clicked, this,
            [this] { done(QVariant::fromValue(MissingDevToolsDialogResult::proceedAnyway)); });
        buttons->addWidget(m_proceed);
    }
    setButtonVariant(m_primary, ButtonVariant::filled);
    m_primary->setIconSize(QSize(18, 18));
    setAutomationId(m_primary, QStringLiteral("local-missing-tools-open-dev-setup"));
    connect(m_primary, &QPushButton::clicked, this,
        [this] { done(QVariant::fromValue(MissingDevToolsDialogResult::openDevSetup)); });
    buttons->addWidget(m_primary);

    contentLayout()->setSpacing(16);
    contentLayout()->addLayout(header);
    contentLayout()->addWidget(m_body);
    contentLayout()->addWidget(m_list);
    contentLayout()->addLayout(buttons);
    // This first call does nothing when no localizations can be found yet, as may happen without a
    // parent. The ParentChange event then fills the dialog later.
    rebuild();
}

QList<MissingDevToolRow*> MissingDevToolsDialog::rows() const
{
    // The scroll area may have no content before the first complete rebuild, so an empty list is
    // returned then. The row pointers belong to the current content; fetch them again after a
    // rebuild.
    return m_list->widget() ? m_list->widget()->findChildren<MissingDevToolRow*>() : QList<MissingDevToolRow*>();
}

void MissingDevToolsDialog::changeEvent(QEvent* event)
{
    // A new parent can change which localizations are found, and a new language changes their
    // texts, so both need the full rebuild.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        rebuild();
    ModalDialog::changeEvent(event);
}

void MissingDevToolsDialog::rebuild()
{
    // Without localizations the method leaves everything as it was, including rows from an earlier
    // run.
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    using l10n::LocalClientMessages;
    const bool forClone = m_request.forClone;
    m_title->setText(texts->local_missing_tools_title());
    m_closeIcon->setToolTip(texts->corvane_action_close());
    m_closeIcon->setAccessibleName(texts->corvane_action_close());
    // The clone text needs a project name to insert. A clone request without one gets the general
    // body, though its buttons below still use the clone wording.
    m_body->setText(forClone && m_request.projectName ? texts->local_missing_tools_clone_body(*m_request.projectName)
                                                      : texts->local_missing_tools_body());

    // The rows are made anew on each run instead of being updated, so tool order and texts come
    // straight from the request.
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(missingToolRowGap);
    // as_const keeps the loop from detaching the shared list, which a loop over a non-const QList
    // member could do.
    for (const workspace::DeveloperToolStatus& tool : std::as_const(m_request.tools)) {
        const QString description = tool.installEnabled() ? LocalClientMessages::localizedToolInstallHint(*texts, tool)
                                                          : LocalClientMessages::localizedToolInfoText(*texts, tool);
        column->addWidget(new MissingDevToolRow(tool.name(), description));
    }
    // The launch tool comes after the missing tools and counts as a row of its own: two tools and
    // a label give three rows.
    if (m_request.launchToolLabel)
        column->addWidget(new MissingDevToolRow(
            *m_request.launchToolLabel, texts->local_missing_tools_launch_tool_hint(*m_request.launchToolLabel)));
    m_list->replaceContent(list);
    // The list is hidden only when there are neither tools nor a launch label. With no tools but a
    // label it stays visible with that single row.
    m_list->setVisible(!m_request.tools.isEmpty() || m_request.launchToolLabel);

    if (m_proceed)
        m_proceed->setText(
            forClone ? texts->local_missing_tools_clone_anyway() : texts->local_missing_tools_open_anyway());
    m_primary->setText(
        forClone ? texts->local_missing_tools_install_action() : texts->local_missing_tools_open_dev_setup());
    m_primary->setIcon(IconFont::icon(QStringLiteral("build"), QColor(Qt::white)));
}

QCoro::Task<std::optional<MissingDevToolsDialogResult>> showMissingDevToolsDialog(
    QWidget* context, MissingDevToolsRequest request)
{
    // The request is taken by value and moved on, so the dialog owns its data and does not depend
    // on the caller's copy.
    auto* dialog = new MissingDevToolsDialog(std::move(request));
    co_return co_await showDialog<MissingDevToolsDialogResult>(dialog, RouteStack::of(context));
}

} // namespace corvane::ui

#include "moc_missing_dev_tools_dialog.cpp"
