/*
 * Builds the card for remote development that is switched on and keeps its layout fitted to its
 * width. The constructor first turns the tunnel state into a Status, fills the tile and labels
 * from it, and hands the two callbacks to the buttons. There is no method to give the card another
 * state, so a changed tunnel state needs a new card. Later resizes go to setStacked, which turns
 * the outer layout and the button layout together.
 */
#include "remote_development_control_card.h"

#include "remote_development_button_style.h"
#include "remote_development_glyph_tile.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/themed_label.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>

namespace corvane::ui {

// Disconnected counts as connecting here. A tunnel state of none equals no enumerator, so it
// passes both tests and ends as active, like any state not named in them. serverLabel is shown in
// the active case only.
RemoteDevelopmentControlCard::Status RemoteDevelopmentControlCard::statusFor(
    const l10n::AppLocalizations& texts, std::optional<TunnelState> tunnelState, const QString& serverLabel)
{
    if (tunnelState == TunnelState::connecting || tunnelState == TunnelState::disconnected)
        return { texts.local_remote_development_connecting_title(),
            texts.local_remote_development_connecting_subtitle(), &AppColorPalette::primary };
    if (tunnelState == TunnelState::reconnecting)
        return { texts.local_remote_development_reconnecting_title(),
            texts.local_remote_development_reconnecting_subtitle(), &AppColorPalette::warning };
    return { texts.local_remote_development_active_title(), serverLabel, &AppColorPalette::success };
}

// m_status is declared before the tile and labels, so it is ready when their initialisers read it;
// keep that order in the class. An empty onOpenStartPage disables its button, while m_deactivate
// follows isBusy alone, whatever its callback.
RemoteDevelopmentControlCard::RemoteDevelopmentControlCard(const l10n::AppLocalizations& texts, bool isBusy,
    const QString& serverLabel, std::optional<TunnelState> tunnelState, std::function<void()> onDeactivate,
    std::function<void()> onOpenStartPage, QWidget* parent)
    : RoundedBox(&AppColorPalette::surface, 16, parent)
    , m_status(statusFor(texts, tunnelState, serverLabel))
    , m_tile(new RemoteDevelopmentGlyphTile(QStringLiteral("hub"), m_status.color, 52, 28))
    , m_title(new ThemedLabel(m_status.title))
    , m_subtitle(new ThemedLabel(m_status.subtitle))
    , m_open(new QPushButton(texts.local_remote_development_open_overview()))
    , m_deactivate(new QPushButton(texts.local_remote_development_deactivate()))
{
    setObjectName(QStringLiteral("local-remote-dev-card"));
    setOutline(&AppColorPalette::border);

    m_title->setFontSpec(20, QFont::Black);
    m_title->setWordWrap(true);
    m_subtitle->setColorRole(&AppColorPalette::textSecondary);
    m_subtitle->setWordWrap(true);
    auto* textColumn = new QVBoxLayout;
    textColumn->setSpacing(4);
    textColumn->addWidget(m_title);
    textColumn->addWidget(m_subtitle);
    auto* status = new QWidget;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(16);
    statusRow->addWidget(m_tile, 0, Qt::AlignVCenter);
    statusRow->addLayout(textColumn, 1);

    RemoteDevelopmentButtonStyle::outlined(m_open, QStringLiteral("open_in_browser"));
    // Read before the next statement moves the function into the lambda; after that its content
    // can't be relied on.
    m_open->setEnabled(static_cast<bool>(onOpenStartPage));
    connect(m_open, &QPushButton::clicked, this, [action = std::move(onOpenStartPage)] {
        if (action)
            action();
    });
    RemoteDevelopmentButtonStyle::filled(m_deactivate, &AppColorPalette::warning, QStringLiteral("power_settings_new"));
    // The start button of RemoteDevelopmentDisabledState carries the same identifier, so
    // automation finds the on/off button by one name in both states.
    setAutomationId(m_deactivate, QStringLiteral("local-remote-dev-activate"));
    m_deactivate->setEnabled(!isBusy);
    connect(m_deactivate, &QPushButton::clicked, this, [action = std::move(onDeactivate)] {
        if (action)
            action();
    });
    auto* buttons = new QWidget;
    m_buttons = new QBoxLayout(QBoxLayout::LeftToRight, buttons);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_buttons->addWidget(m_open);
    m_buttons->addWidget(m_deactivate);

    m_outer = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_outer->setContentsMargins(20, 20, 20, 20);
    m_outer->addWidget(status);
    m_outer->addWidget(buttons);
    setStacked(false);
}

void RemoteDevelopmentControlCard::resizeEvent(QResizeEvent* event)
{
    // A width of 759 stacks, 760 keeps one row.
    setStacked(event->size().width() < oneRowWidth);
    RoundedBox::resizeEvent(event);
}

void RemoteDevelopmentControlCard::setStacked(bool stacked)
{
    if (stacked == m_stacked && m_outer->direction() == (stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight))
        return;
    m_stacked = stacked;
    m_outer->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_outer->setSpacing(stacked ? 18 : 20);
    m_outer->setStretch(0, stacked ? 0 : 1);
    // Items are addressed by position: 0 is the status and 1 the buttons, in the order the
    // constructor adds them. An empty alignment lets the buttons fill the width.
    m_outer->setAlignment(m_outer->itemAt(1)->widget(), stacked ? Qt::Alignment() : Qt::AlignVCenter);
    m_buttons->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_buttons->setSpacing(stacked ? 10 : 12);
    // Fixed holds each button at its size hint; Expanding lets it grow with the column.
    const QSizePolicy::Policy horizontal = stacked ? QSizePolicy::Expanding : QSizePolicy::Fixed;
    for (QPushButton* button : { m_open, m_deactivate })
        button->setSizePolicy(horizontal, QSizePolicy::Fixed);
}

} // namespace corvane::ui

#include "moc_remote_development_control_card.cpp"
