/*
 * Asks how to go on with a Homebrew install and returns the choice as a BrewInstallConsent. The
 * constructor creates the widgets and wires the buttons, while retranslate fills in the texts and
 * applyColors the theme-dependent colours and icons. Both run once at construction and again from
 * changeEvent, since texts and palette depend on where the dialog sits.
 * showBrewInstallConfirmDialog ties it together: it takes the command from the shell, shows the
 * dialog and passes the answer on.
 */
#include "brew_install_confirm_dialog.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/kit/action_bar.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/localized.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"
#include "workspace/process/homebrew_shell.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace corvane::ui {

namespace {

// Gives the three answer buttons their common set-up. They come out without text or icon:
// retranslate adds the texts, and applyColors the icons of the two that have one.
QPushButton* brewActionButton(ButtonVariant variant, const QString& id)
{
    auto* button = new QPushButton;
    setButtonVariant(button, variant);
    button->setIconSize(QSize(18, 18));
    setAutomationId(button, id);
    return button;
}

} // namespace

BrewInstallConfirmDialog::BrewInstallConfirmDialog(QString installCommand, QWidget* parent)
    : ModalDialog(parent)
    , m_closeIcon(new IconButton(QStringLiteral("close")))
    , m_title(new ThemedLabel)
    , m_body(new ThemedLabel)
    , m_commandBox(new RoundedBox(&AppColorPalette::surfaceMuted, 8))
    , m_command(new QLabel)
    , m_cancel(brewActionButton(ButtonVariant::text, QStringLiteral("local-brew-install-cancel")))
    , m_manual(brewActionButton(ButtonVariant::outlined, QStringLiteral("local-brew-install-manual")))
    , m_proceed(brewActionButton(ButtonVariant::filled, QStringLiteral("local-brew-install-proceed")))
{
    setObjectName(QStringLiteral("local-brew-install-dialog"));
    setSurfaceWidth(480, 480);
    setAutomationId(m_closeIcon, QStringLiteral("local-brew-install-close"));
    // The close icon answers cancelled just like the Cancel button, so both give a definite
    // answer, unlike a click outside.
    connect(m_closeIcon, &QAbstractButton::clicked, this,
        [this] { done(QVariant::fromValue(BrewInstallConsent::cancelled)); });
    connect(
        m_cancel, &QPushButton::clicked, this, [this] { done(QVariant::fromValue(BrewInstallConsent::cancelled)); });
    connect(m_manual, &QPushButton::clicked, this, [this] { done(QVariant::fromValue(BrewInstallConsent::manual)); });
    connect(m_proceed, &QPushButton::clicked, this, [this] { done(QVariant::fromValue(BrewInstallConsent::proceed)); });

    m_title->setFontSpec(20, QFont::Bold);
    m_title->setWordWrap(true);
    m_body->setColorRole(&AppColorPalette::textSecondary);
    m_body->setWordWrap(true);

    // The command as it runs, to read and to copy.
    m_command->setObjectName(QStringLiteral("local-brew-install-command"));
    // Without this, QLabel guesses the format, and a command containing something like "<b>" could
    // be shown as rich text with those characters missing.
    m_command->setTextFormat(Qt::PlainText);
    m_command->setText(std::move(installCommand));
    m_command->setWordWrap(true);
    // Keyboard selection is switched on beside the mouse, so the command can be copied without a
    // pointer.
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    m_command->setFont(mono);
    m_commandBox->setObjectName(QStringLiteral("local-brew-install-command-box"));
    m_commandBox->setOutline(&AppColorPalette::border);
    auto* commandLayout = new QVBoxLayout(m_commandBox);
    commandLayout->setContentsMargins(12, 10, 12, 10);
    commandLayout->addWidget(m_command);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // The title takes all the spare width and wraps; the icon keeps its own width and stays at the
    // top when the title runs over several lines.
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    header->addWidget(m_closeIcon, 0, Qt::AlignTop);

    auto* actions = new ActionBar;
    actions->add(m_cancel);
    actions->add(m_manual);
    actions->add(m_proceed);
    auto* actionRow = new QHBoxLayout;
    actionRow->addStretch(1);
    actionRow->addWidget(actions);

    contentLayout()->setSpacing(16);
    contentLayout()->addLayout(header);
    contentLayout()->addWidget(m_body);
    contentLayout()->addWidget(m_commandBox);
    contentLayout()->addLayout(actionRow);
    // A first attempt, which may find no localizations while the dialog has no parent; changeEvent
    // repeats it after the dialog is placed.
    retranslate();
    applyColors();
}

// The label is the sole place the command is kept. As it is plain text, what comes back is the
// string the constructor was given.
QString BrewInstallConfirmDialog::installCommand() const
{
    return m_command->text();
}

// A new parent can bring both other localizations and another palette, so ParentChange triggers
// both updates; a language or palette change triggers just its own.
void BrewInstallConfirmDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        applyColors();
    ModalDialog::changeEvent(event);
}

// Sets every text that depends on the language. With no localizations in reach it changes nothing,
// so earlier texts stay. The command is left alone, as it is not translated.
void BrewInstallConfirmDialog::retranslate()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    m_title->setText(texts->local_brew_install_confirm_title());
    m_body->setText(l10n::LocalClientMessages::brewInstallConfirmBody(*texts));
    m_closeIcon->setToolTip(texts->corvane_action_cancel());
    m_closeIcon->setAccessibleName(texts->corvane_action_cancel());
    m_cancel->setText(texts->corvane_action_cancel());
    m_manual->setText(texts->local_brew_install_confirm_manual());
    m_proceed->setText(texts->local_brew_install_confirm_proceed());
}

void BrewInstallConfirmDialog::applyColors()
{
    const AppColorPalette& colors = AppColors::of(this);
    // The style sheet holds the colour as a literal value and would keep the old one after a theme
    // change, so it has to be written anew each time. The icons below are likewise made for one
    // colour.
    m_command->setStyleSheet(QStringLiteral("color: %1;").arg(CorvaneTheme::css(colors.textPrimary)));
    m_manual->setIcon(IconFont::icon(QStringLiteral("open_in_new"), colors.textPrimary));
    // White in every theme, unlike the icon above, because this one sits on the filled button.
    m_proceed->setIcon(IconFont::icon(QStringLiteral("admin_panel_settings"), QColor(Qt::white)));
}

QCoro::Task<std::optional<BrewInstallConsent>> showBrewInstallConfirmDialog(
    QWidget* context, const workspace::HomebrewShell& homebrew)
{
    // The command is copied into the dialog before the wait begins, so the shell is not used again
    // while the question is open.
    auto* dialog = new BrewInstallConfirmDialog(homebrew.interactiveInstallCommand());
    co_return co_await showDialog<BrewInstallConsent>(dialog, RouteStack::of(context));
}

} // namespace corvane::ui

#include "moc_brew_install_confirm_dialog.cpp"
