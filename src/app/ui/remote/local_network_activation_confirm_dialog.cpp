/*
 * Assembles a modal confirmation with a close button in a row of its own above a centred tile,
 * title, message and wide button. Both buttons end the dialog through done(), and the value passed
 * there is the answer the caller gets.
 */
#include "local_network_activation_confirm_dialog.h"

#include "remote_development_button_style.h"
#include "remote_development_glyph_tile.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/themed_label.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

LocalNetworkActivationConfirmDialog::LocalNetworkActivationConfirmDialog(
    const l10n::AppLocalizations& texts, QWidget* parent)
    : ModalDialog(parent)
    , m_close(new IconButton(QStringLiteral("close")))
    , m_title(new ThemedLabel(texts.local_remote_development_local_network_confirm_title()))
    , m_enable(new QPushButton(texts.local_remote_development_activate()))
{
    setObjectName(QStringLiteral("local-remote-dev-local-network-dialog"));
    setSurfaceWidth(320, widthLimit);
    m_close->setToolTip(texts.corvane_action_close());
    // The button shows only a glyph, so assistive technology needs the name spelled out.
    m_close->setAccessibleName(texts.corvane_action_close());
    connect(m_close, &IconButton::clicked, this, [this] { done(false); });

    auto* tile = new RemoteDevelopmentGlyphTile(QStringLiteral("lan"), &AppColorPalette::warning, 56, 30);
    m_title->setFontSpec(20, QFont::Bold);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    auto* message = new ThemedLabel(texts.local_remote_development_local_network_confirm_message());
    message->setColorRole(&AppColorPalette::textSecondary);
    message->setAlignment(Qt::AlignHCenter);
    message->setWordWrap(true);

    RemoteDevelopmentButtonStyle::filled(m_enable, &AppColorPalette::primary, QStringLiteral("play_arrow"));
    // Expanding lets the button fill the width of the body instead of shrinking to its label.
    m_enable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAutomationId(m_enable, QStringLiteral("local-remote-dev-activate"));
    connect(m_enable, &QPushButton::clicked, this, [this] { done(true); });

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(m_close);
    // The right margin is 12 so that the close button sits nearer the corner. The body adds
    // another 12 on that side, which makes 24 on both sides and keeps its centred parts in the
    // middle of the surface.
    contentLayout()->setContentsMargins(24, 12, 12, 24);
    contentLayout()->setSpacing(0);
    contentLayout()->addLayout(closeRow);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 12, 0);
    // With the layout spacing at zero, the gaps are just the explicit 16, 8 and 22 px.
    body->setSpacing(0);
    body->addWidget(tile, 0, Qt::AlignHCenter);
    body->addSpacing(16);
    body->addWidget(m_title);
    body->addSpacing(8);
    body->addWidget(message);
    body->addSpacing(22);
    body->addWidget(m_enable);
    contentLayout()->addLayout(body);
}

} // namespace corvane::ui

#include "moc_local_network_activation_confirm_dialog.cpp"
