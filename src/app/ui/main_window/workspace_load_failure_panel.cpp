/*
 * Shows a failed workspace load as a centred panel with a title area, an error box and two
 * buttons. The constructor builds the parts that need neither language nor theme and leaves the
 * title area and the button texts empty. changeEvent() completes them: a new parent or language
 * runs retranslate(), and a new parent or palette redraws the reload icon.
 */
#include "workspace_load_failure_panel.h"

#include "ui/kit/empty_state.h"
#include "ui/kit/panel_surface.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/localized.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

WorkspaceLoadFailurePanel::WorkspaceLoadFailurePanel(
    const QString& errorText, std::function<void()> onReload, std::function<void()> onLogin, QWidget* parent)
    : QWidget(parent)
    , m_errorBox(new RoundedBox(&AppColorPalette::surfaceMuted, 8))
    , m_error(new ThemedLabel(errorText))
    , m_reload(new QPushButton)
    , m_login(new QPushButton)
    , m_texts(new QWidget)
{
    setObjectName(QStringLiteral("local-workspace-load-failed"));
    // Selectable plain text: the error can be copied into a report.
    m_error->setObjectName(QStringLiteral("local-workspace-load-error"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont small = m_error->font();
    small.setPixelSize(12);
    m_error->setFont(small);
    auto* errorLayout = new QVBoxLayout(m_errorBox);
    errorLayout->setContentsMargins(12, 10, 12, 10);
    errorLayout->addWidget(m_error);
    // With no error text the box is hidden, so no empty frame remains between the title and the
    // buttons.
    m_errorBox->setVisible(!errorText.isEmpty());

    setButtonVariant(m_reload, ButtonVariant::outlined);
    setButtonVariant(m_login, ButtonVariant::filled);
    m_login->setIcon(IconFont::icon(QStringLiteral("logout"), Qt::white, 18));
    setAutomationId(m_reload, QStringLiteral("local-workspace-reload"));
    setAutomationId(m_login, QStringLiteral("local-workspace-go-to-login"));
    // The connection owns the moved callback and ends with the panel. An empty callback makes the
    // click do nothing.
    connect(m_reload, &QPushButton::clicked, this, [action = std::move(onReload)] {
        if (action)
            action();
    });
    connect(m_login, &QPushButton::clicked, this, [action = std::move(onLogin)] {
        if (action)
            action();
    });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(m_reload);
    buttons->addWidget(m_login);
    // The trailing stretch takes the spare width, which keeps both buttons together at the leading
    // edge.
    buttons->addStretch(1);

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    // This holder stays for the panel's lifetime while retranslate() swaps its contents, so the
    // title area keeps its place above the error box.
    auto* textsLayout = new QVBoxLayout(m_texts);
    textsLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_texts);
    columnLayout->addWidget(m_errorBox);
    columnLayout->addLayout(buttons);
    auto* panel = new PanelSurface(column);
    panel->setMaximumWidth(maximumPanelWidth);

    // Centred, as wide as the pane allows up to its limit.
    auto* row = new QHBoxLayout;
    // The stretches 1, 100 and 1 share the width. In a pane 600 px wide the margins leave 552, of
    // which the panel gets about 541. In one of 1000 px its share of 952 would exceed the 560
    // limit, so it stops there and about 196 px remain on each side.
    row->addStretch(1);
    row->addWidget(panel, 100);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
}

QString WorkspaceLoadFailurePanel::errorText() const
{
    return m_error->text();
}

// isHidden() reads the box's own flag, so the answer is right even before the panel is on screen,
// when isVisible() would be false.
bool WorkspaceLoadFailurePanel::showsErrorText() const
{
    return !m_errorBox->isHidden();
}

void WorkspaceLoadFailurePanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        retranslate();
    // The glyph is drawn in the theme's text colour and has to follow it; the login icon is a
    // fixed white and needs no update.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        m_reload->setIcon(IconFont::icon(QStringLiteral("refresh"), AppColors::of(this).textPrimary, 18));
    QWidget::changeEvent(event);
}

void WorkspaceLoadFailurePanel::retranslate()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    // The title and body are rebuilt with the language.
    QLayout* layout = m_texts->layout();
    // takeAt() hands over the layout item but not its widget, so each is released separately. The
    // old widget is hidden first because deleteLater() removes it only later, and it would overlap
    // the new one until then.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    layout->addWidget(
        new EmptyState(texts->local_workspace_load_failed_title(), texts->local_workspace_load_failed_body()));
    m_reload->setText(texts->local_action_reload());
    m_login->setText(texts->local_action_go_to_login());
}

} // namespace corvane::ui

#include "moc_workspace_load_failure_panel.cpp"
