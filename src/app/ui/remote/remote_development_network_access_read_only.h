#pragma once

#include "remote/config/remote_development_network_access.h"

#include <QWidget>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class RemoteDevelopmentNetworkAccessOption;

// The locked selector's one tile: the current mode, selected and not
// tappable.
class RemoteDevelopmentNetworkAccessReadOnly final : public QWidget {
    Q_OBJECT
public:
    RemoteDevelopmentNetworkAccessReadOnly(
        const l10n::AppLocalizations& texts, remote::RemoteDevelopmentNetworkAccess access, QWidget* parent = nullptr);

    RemoteDevelopmentNetworkAccessOption* option() const { return m_option; }

private:
    RemoteDevelopmentNetworkAccessOption* m_option;
};

} // namespace corvane::ui
