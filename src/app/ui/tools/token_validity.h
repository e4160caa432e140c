#pragma once

#include "workspace/models/git_connection_status.h"
#include "workspace/models/gitlab_cli_connection_status.h"

#include <QDateTime>
#include <QString>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

// The validity line of the Git server token, the first rule that holds: no
// token stored; not valid; no expiry known; else the time left from now
// until the expiry (expired, whole days, whole hours, or whole minutes but
// at least one). now is the local clock unless a caller gives another.
QString gitValidityLabel(const l10n::AppLocalizations& texts, const workspace::GitConnectionStatus& status,
    const QDateTime& now = QDateTime::currentDateTime());
QString gitlabTokenValidityLabel(const l10n::AppLocalizations& texts,
    const workspace::GitlabCliConnectionStatus& status, const QDateTime& now = QDateTime::currentDateTime());

} // namespace corvane::ui
