#pragma once

#include "remote/config/remote_development_network_access.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class RemoteDevelopmentNetworkAccessSelector;
class ThemedLabel;

// The remote-development section while remote development is off: an
// icon, the title and body, the network access selector (not in workspace
// mode), and "Start remote development"; centred, at most 520 px wide.
class RemoteDevelopmentDisabledState final : public QWidget {
    Q_OBJECT
public:
    using Access = remote::RemoteDevelopmentNetworkAccess;

    static constexpr int widthLimit = 520;

    // onStart empty: an operation runs, start is disabled and the selector
    // locked. The selector takes onNetworkAccessChanged only with onStart
    // and while the access is editable.
    RemoteDevelopmentDisabledState(const l10n::AppLocalizations& texts, Access networkAccess,
        bool networkAccessEditable, bool showNetworkAccess, std::function<void(Access)> onNetworkAccessChanged,
        std::function<void()> onStart, QWidget* parent = nullptr);

    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* bodyLabel() const { return m_body; }
    // Null when the network access is not shown.
    RemoteDevelopmentNetworkAccessSelector* selector() const { return m_selector; }
    QPushButton* startButton() const { return m_start; }

private:
    ThemedLabel* m_title;
    ThemedLabel* m_body;
    RemoteDevelopmentNetworkAccessSelector* m_selector = nullptr;
    QPushButton* m_start;
};

} // namespace corvane::ui
