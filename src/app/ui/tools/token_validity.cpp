/*
 * Words the validity line for two kinds of token by passing the same four facts of either status
 * to one shared chain of checks, so both follow the same rules. The first check that fails decides
 * the text, and the remaining time is computed only when all have passed.
 */
#include "token_validity.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"

#include <chrono>
#include <optional>

namespace corvane::ui {

namespace {

QString validityLabel(const l10n::AppLocalizations& texts, bool hasToken, bool valid,
    const std::optional<QDateTime>& expiresAt, const QDateTime& now)
{
    if (!hasToken)
        return texts.local_token_not_stored();
    if (!valid)
        return texts.local_token_invalid_or_expired();
    // An invalid date is treated like a missing one; msecsTo would return 0 for it and pass for a
    // token with no time left.
    if (!expiresAt || !expiresAt->isValid())
        return texts.local_token_expiry_unavailable();
    // Negative once the expiry lies before now; an expiry 90 minutes ahead gives 5,400,000 ms.
    const std::chrono::milliseconds remaining(now.msecsTo(*expiresAt));
    return l10n::LocalClientMessages::tokenValidityLabel(texts, remaining);
}

} // namespace

QString gitValidityLabel(
    const l10n::AppLocalizations& texts, const workspace::GitConnectionStatus& status, const QDateTime& now)
{
    return validityLabel(texts, status.hasToken(), status.valid(), status.expiresAt(), now);
}

QString gitlabTokenValidityLabel(
    const l10n::AppLocalizations& texts, const workspace::GitlabCliConnectionStatus& status, const QDateTime& now)
{
    return validityLabel(texts, status.hasToken(), status.valid(), status.expiresAt(), now);
}

} // namespace corvane::ui
