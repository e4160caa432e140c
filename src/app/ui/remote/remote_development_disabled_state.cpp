/*
 * Builds the view shown while remote development is off, from top to bottom in one column. onStart
 * steers two things: whether the start button is enabled, and, together with
 * networkAccessEditable, whether the access selector gets its callback or is built locked. The
 * view keeps no access mode itself; a choice goes straight to the caller's callback.
 */
#include "remote_development_disabled_state.h"

#include "remote_development_button_style.h"
#include "remote_development_network_access_selector.h"

#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/themed_label.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::ui {

RemoteDevelopmentDisabledState::RemoteDevelopmentDisabledState(const l10n::AppLocalizations& texts,
    Access networkAccess, bool networkAccessEditable, bool showNetworkAccess,
    std::function<void(Access)> onNetworkAccessChanged, std::function<void()> onStart, QWidget* parent)
    : QWidget(parent)
    , m_title(new ThemedLabel(texts.local_remote_development_disabled_title()))
    , m_body(new ThemedLabel(texts.local_remote_development_inactive_body()))
    , m_start(new QPushButton(texts.local_remote_development_start()))
{
    setObjectName(QStringLiteral("local-remote-dev-disabled"));
    setMaximumWidth(widthLimit);
    auto* icon = new IconView(QStringLiteral("devices"), 44);
    icon->setColorRole(&AppColorPalette::primary);
    m_title->setFontSpec(22, QFont::Bold);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    m_body->setColorRole(&AppColorPalette::textSecondary);
    m_body->setAlignment(Qt::AlignHCenter);
    m_body->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(m_title);
    layout->addSpacing(8);
    layout->addWidget(m_body);
    if (showNetworkAccess) {
        // Needs onStart intact, so this must stay ahead of the connect below that moves it away.
        // With onStart set but networkAccessEditable false, the selector gets an empty function
        // and locks while start still works.
        const bool editable = onStart && networkAccessEditable;
        m_selector = new RemoteDevelopmentNetworkAccessSelector(
            texts, networkAccess, editable ? std::move(onNetworkAccessChanged) : std::function<void(Access)>());
        layout->addSpacing(16);
        layout->addWidget(m_selector);
    }
    // Added with or without the selector, so the start button keeps the same distance from
    // whatever stands above it.
    layout->addSpacing(18);

    RemoteDevelopmentButtonStyle::filled(m_start, &AppColorPalette::primary, QStringLiteral("play_arrow"));
    setAutomationId(m_start, QStringLiteral("local-remote-dev-activate"));
    // Also has to come before the move of onStart in the next statement.
    m_start->setEnabled(static_cast<bool>(onStart));
    connect(m_start, &QPushButton::clicked, this, [action = std::move(onStart)] {
        if (action)
            action();
    });
    layout->addWidget(m_start, 0, Qt::AlignHCenter);
}

} // namespace corvane::ui

#include "moc_remote_development_disabled_state.cpp"
