#pragma once

#include "remote/config/remote_development_network_access.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class IconView;
class RemoteDevelopmentNetworkAccessOption;
class RemoteDevelopmentNetworkAccessReadOnly;
class ThemedLabel;

// The choice of network access: the label "Access" and the three mode tiles
// (localhost, local network, cloud). Without an action it is locked: a lock
// beside the label, the current mode alone and the hint why.
class RemoteDevelopmentNetworkAccessSelector final : public QWidget {
    Q_OBJECT
public:
    using Access = remote::RemoteDevelopmentNetworkAccess;

    // onChanged empty: locked. A tap on any tile, the selected one too,
    // runs it with that tile's mode.
    RemoteDevelopmentNetworkAccessSelector(const l10n::AppLocalizations& texts, Access networkAccess,
        std::function<void(Access)> onChanged, QWidget* parent = nullptr);

    bool isLocked() const { return m_readOnly != nullptr; }
    ThemedLabel* label() const { return m_label; }
    // Locked only.
    IconView* lockIcon() const { return m_lock; }
    RemoteDevelopmentNetworkAccessReadOnly* readOnly() const { return m_readOnly; }
    ThemedLabel* lockedHint() const { return m_hint; }
    // Editable only.
    const QList<RemoteDevelopmentNetworkAccessOption*>& options() const { return m_options; }

private:
    ThemedLabel* m_label;
    IconView* m_lock = nullptr;
    RemoteDevelopmentNetworkAccessReadOnly* m_readOnly = nullptr;
    ThemedLabel* m_hint = nullptr;
    QList<RemoteDevelopmentNetworkAccessOption*> m_options;
};

} // namespace corvane::ui
