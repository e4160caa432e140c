/*
 * Asks a yes-or-no question about a project the user is not a member of and hands the answer to
 * the modal base class through done. The constructor builds the layout with empty labels and
 * buttons and connects the three answers. The texts follow in changeEvent, once localizations can
 * be found from the dialog's place in the widget tree, and are set again on a language change.
 */
#include "project_membership_required_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/button_variant.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/localized.h"
#include "ui/kit/themed_label.h"
#include "ui/kit/tint_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

ProjectMembershipRequiredDialog::ProjectMembershipRequiredDialog(const QString& projectName, QWidget* parent)
    : ModalDialog(parent)
    , m_projectName(projectName)
    , m_close(new IconButton(QStringLiteral("close")))
    , m_title(new ThemedLabel)
    , m_body(new ThemedLabel)
    , m_open(new QPushButton)
    , m_cancel(new QPushButton)
{
    setObjectName(QStringLiteral("local-clone-membership-dialog"));
    setSurfaceWidth(320, 460);
    setAutomationId(m_close, QStringLiteral("local-clone-membership-close"));
    setAutomationId(m_open, QStringLiteral("local-clone-membership-open"));
    setAutomationId(m_cancel, QStringLiteral("local-clone-membership-cancel"));
    m_title->setFontSpec(20, QFont::Bold);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    m_body->setColorRole(&AppColorPalette::textSecondary);
    m_body->setAlignment(Qt::AlignHCenter);
    m_body->setWordWrap(true);
    setButtonVariant(m_open, ButtonVariant::filled);
    setButtonVariant(m_cancel, ButtonVariant::outlined);
    // The icon colour is passed as a fixed white, unlike the text and tile colours, which are
    // named by palette role.
    m_open->setIcon(IconFont::icon(QStringLiteral("open_in_new"), Qt::white, 18));
    // Closing by the icon counts as an explicit no, the same as Cancel. A caller that must tell
    // this from a click outside has to check for a missing answer, not just for false.
    connect(m_close, &IconButton::clicked, this, [this] { done(false); });
    connect(m_open, &QPushButton::clicked, this, [this] { done(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(false); });

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(m_close);
    contentLayout()->setSpacing(12);
    contentLayout()->addLayout(closeRow);
    // The warning tile: the colour at 14 % with an outline at 28 %.
    auto* tile = new TintBox(&AppColorPalette::warning, 0.14, 0.28, 16);
    tile->setFixedSize(64, 64);
    auto* icon = new IconView(QStringLiteral("group_off"), 32);
    icon->setColorRole(&AppColorPalette::warning);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(icon, 0, Qt::AlignCenter);
    contentLayout()->addWidget(tile, 0, Qt::AlignHCenter);
    contentLayout()->addWidget(m_title);
    contentLayout()->addWidget(m_body);
    contentLayout()->addSpacing(8);
    contentLayout()->addWidget(m_open);
    contentLayout()->addWidget(m_cancel);
}

// Gives the text as shown, project name included; it is empty until changeEvent has found
// localizations.
QString ProjectMembershipRequiredDialog::body() const
{
    return m_body->text();
}

// The project name is kept as a member because the message is composed afresh for each language.
// If no localizations are found, the labels keep what they had, and the event still reaches the
// base class. A new text in this dialog must be set here, not in the constructor, or it would not
// follow the language.
void ProjectMembershipRequiredDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) {
        if (const l10n::AppLocalizations* texts = findLocalizations(this)) {
            m_close->setToolTip(texts->corvane_action_close());
            m_close->setAccessibleName(texts->corvane_action_close());
            m_title->setText(texts->local_clone_membership_required_title());
            m_body->setText(texts->local_clone_membership_required_body(m_projectName));
            m_open->setText(texts->local_clone_membership_required_cta());
            m_cancel->setText(texts->corvane_action_cancel());
        }
    }
    ModalDialog::changeEvent(event);
}

} // namespace corvane::ui

#include "moc_project_membership_required_dialog.cpp"
