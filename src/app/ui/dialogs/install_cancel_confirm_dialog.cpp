/*
 * Asks for confirmation with widgets that are made once and only get new texts when the language
 * or the parent changes. Each button ends the dialog through done(), and confirmInstallCancel()
 * waits for that answer. The close icon lies outside the layouts, so an event filter on the
 * surface keeps it in its corner.
 */
#include "install_cancel_confirm_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_tone.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/localized.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/kit/tint_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace corvane::ui {

namespace {

// The side of the stop mark in pixels, twice the 28 px of the icon centred in it.
constexpr int markSize = 56;

} // namespace

// The labels and buttons start without text. retranslate() fills them at the end of the
// constructor if texts can be found by then, otherwise at a later change of parent or language.
InstallCancelConfirmDialog::InstallCancelConfirmDialog(QString toolName, QWidget* parent)
    : ModalDialog(parent)
    , m_toolName(std::move(toolName))
    , m_closeIcon(new IconButton(QStringLiteral("close")))
    , m_title(new ThemedLabel)
    , m_body(new ThemedLabel)
    , m_back(new QPushButton)
    , m_confirm(new QPushButton)
{
    setObjectName(QStringLiteral("local-install-cancel-confirm-dialog"));
    setSurfaceWidth(320, 440);
    setAutomationId(m_closeIcon, QStringLiteral("local-install-cancel-confirm-close"));
    // The icon gives an explicit false, the same answer as the back button.
    connect(m_closeIcon, &QAbstractButton::clicked, this, [this] { done(false); });

    // The stop mark: a danger-tinted rounded square.
    auto* mark = new TintBox(&AppColorPalette::danger, 0.14, 0.28, 14);
    mark->setFixedSize(markSize, markSize);
    auto* stop = new IconView(QStringLiteral("stop_circle"), 28);
    stop->setColorRole(&AppColorPalette::danger);
    auto* markLayout = new QVBoxLayout(mark);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->addWidget(stop, 0, Qt::AlignCenter);

    m_title->setFontSpec(18, QFont::Bold);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setObjectName(QStringLiteral("local-install-cancel-confirm-title"));
    m_body->setColorRole(&AppColorPalette::textSecondary);
    m_body->setAlignment(Qt::AlignCenter);
    m_body->setWordWrap(true);

    setButtonVariant(m_back, ButtonVariant::outlined);
    setButtonVariant(m_confirm, ButtonVariant::filled);
    setButtonTone(m_confirm, &AppColorPalette::danger);
    setAutomationId(m_back, QStringLiteral("local-install-cancel-confirm-back"));
    setAutomationId(m_confirm, QStringLiteral("local-install-cancel-confirm-action"));
    connect(m_back, &QPushButton::clicked, this, [this] { done(false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { done(true); });

    // The close icon floats in the top right corner, outside the layout.
    m_closeIcon->setParent(surface());
    // No layout places the icon, so it gets its position in eventFilter() each time the surface is
    // resized.
    surface()->installEventFilter(this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_back, 1);
    buttons->addWidget(m_confirm, 1);

    contentLayout()->setSpacing(12);
    contentLayout()->setContentsMargins(24, 32, 24, 24);
    contentLayout()->addWidget(mark, 0, Qt::AlignHCenter);
    contentLayout()->addWidget(m_title);
    contentLayout()->addWidget(m_body);
    contentLayout()->addSpacing(8);
    contentLayout()->addLayout(buttons);
    retranslate();
}

// Keeps the close icon 8 px from the top and right edges of the surface. With a surface 440 px
// wide and an icon of 32 px, its x is 440 - 32 - 8 = 400. The event then goes on to the base
// class, whose result decides whether it is filtered out.
bool InstallCancelConfirmDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == surface() && event->type() == QEvent::Resize)
        m_closeIcon->move(surface()->width() - m_closeIcon->width() - 8, 8);
    return ModalDialog::eventFilter(watched, event);
}

void InstallCancelConfirmDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        retranslate();
    ModalDialog::changeEvent(event);
}

void InstallCancelConfirmDialog::retranslate()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    // The button shows only an icon, so the tooltip and the accessible name carry its meaning.
    m_closeIcon->setToolTip(texts->corvane_action_close());
    m_closeIcon->setAccessibleName(texts->corvane_action_close());
    m_title->setText(texts->local_install_cancel_confirm_title(m_toolName));
    m_body->setText(texts->local_install_cancel_confirm_body());
    m_back->setText(texts->corvane_action_back());
    m_confirm->setText(texts->local_install_cancel_confirm_action());
    // Two buttons of equal width.
    m_back->setMinimumWidth(0);
    m_confirm->setMinimumWidth(0);
    // Measured after the new texts are set, as the size hints depend on them. Hints of 90 and 150
    // px give both buttons a minimum of 150 px, and their equal stretch in the row shares out any
    // width beyond that.
    const int width = std::max(m_back->sizeHint().width(), m_confirm->sizeHint().width());
    m_back->setMinimumWidth(width);
    m_confirm->setMinimumWidth(width);
}

// The coroutine owns toolName because it is passed by value, so the caller's string need not live
// until the answer comes.
QCoro::Task<bool> confirmInstallCancel(QWidget* context, QString toolName)
{
    auto* dialog = new InstallCancelConfirmDialog(std::move(toolName));
    const std::optional<bool> answer = co_await showDialog<bool>(dialog, RouteStack::of(context));
    // An empty answer becomes false, so a caller cannot tell a dismissed dialog from a click on
    // the back button.
    co_return answer.value_or(false);
}

} // namespace corvane::ui

#include "moc_install_cancel_confirm_dialog.cpp"
