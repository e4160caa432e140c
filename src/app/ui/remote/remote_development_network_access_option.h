#pragma once

#include "remote/config/remote_development_network_access.h"
#include "ui/kit/tile_button.h"

#include <functional>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class IconView;
class RemoteDevelopmentGlyphTile;

// One network access mode as a tile: its icon, label and hint, and a radio
// mark. Selected, it is outlined and tinted in the primary colour. It takes
// taps only with an action; for UI automation it is a button then, and
// selected when selected. The localhost tile carries the identifier
// "local-remote-dev-network-localhost".
class RemoteDevelopmentNetworkAccessOption final : public TileButton {
    Q_OBJECT
public:
    using Access = remote::RemoteDevelopmentNetworkAccess;

    struct Look {
        QString label;
        QString hint;
        QString glyph;
    };
    static Look lookOf(const l10n::AppLocalizations& texts, Access access);

    // onTap empty: not tappable.
    RemoteDevelopmentNetworkAccessOption(const l10n::AppLocalizations& texts, Access access, bool selected,
        std::function<void()> onTap, QWidget* parent = nullptr);

    Access access() const { return m_access; }
    bool isSelected() const { return m_selected; }
    bool isTappable() const { return m_tappable; }
    const Look& look() const { return m_look; }
    IconView* radioMark() const { return m_radio; }
    RemoteDevelopmentGlyphTile* iconTile() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Access m_access;
    bool m_selected;
    bool m_tappable;
    Look m_look;
    RemoteDevelopmentGlyphTile* m_icon;
    IconView* m_radio;
};

} // namespace corvane::ui
