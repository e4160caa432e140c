/*
 * Wraps a single option tile, without margins, to show an access mode that can't be changed.
 */
#include "remote_development_network_access_read_only.h"

#include "remote_development_network_access_option.h"

#include <QVBoxLayout>

namespace corvane::ui {

// The empty callback is what makes the tile ignore input; true marks it selected whatever the
// mode.
RemoteDevelopmentNetworkAccessReadOnly::RemoteDevelopmentNetworkAccessReadOnly(
    const l10n::AppLocalizations& texts, remote::RemoteDevelopmentNetworkAccess access, QWidget* parent)
    : QWidget(parent)
    , m_option(new RemoteDevelopmentNetworkAccessOption(texts, access, true, {}))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_option);
}

} // namespace corvane::ui

#include "moc_remote_development_network_access_read_only.cpp"
