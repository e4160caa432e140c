#pragma once

#include "remote/tunnel/remote_development_tunnel_connection_state.h"
#include "ui/kit/rounded_box.h"

#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QPushButton;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class RemoteDevelopmentGlyphTile;
class ThemedLabel;

// The card at the top of the remote-development section while remote
// development is on: the status tile, the status title and line, "Open start
// page" and "Disable". From 760 px wide in one row, below that the buttons
// stacked under the status at full width.
class RemoteDevelopmentControlCard final : public RoundedBox {
    Q_OBJECT
public:
    using TunnelState = remote::RemoteDevelopmentTunnelConnectionState;

    static constexpr int oneRowWidth = 760;

    struct Status {
        QString title;
        QString subtitle;
        ColorRole color;
    };
    // The status by the tunnel's state (none: not through the cloud).
    static Status statusFor(
        const l10n::AppLocalizations& texts, std::optional<TunnelState> tunnelState, const QString& serverLabel);

    // onOpenStartPage empty: the overview may not be opened now.
    RemoteDevelopmentControlCard(const l10n::AppLocalizations& texts, bool isBusy, const QString& serverLabel,
        std::optional<TunnelState> tunnelState, std::function<void()> onDeactivate,
        std::function<void()> onOpenStartPage, QWidget* parent = nullptr);

    bool isStacked() const { return m_stacked; }
    const Status& status() const { return m_status; }
    RemoteDevelopmentGlyphTile* statusTile() const { return m_tile; }
    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* subtitleLabel() const { return m_subtitle; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* deactivateButton() const { return m_deactivate; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setStacked(bool stacked);

    Status m_status;
    RemoteDevelopmentGlyphTile* m_tile;
    ThemedLabel* m_title;
    ThemedLabel* m_subtitle;
    QPushButton* m_open;
    QPushButton* m_deactivate;
    QBoxLayout* m_outer;
    QBoxLayout* m_buttons;
    bool m_stacked = false;
};

} // namespace corvane::ui
