/*
 * Gives the cancellation exception its fixed text, so code throwing it supplies none.
 */
#include "app_update_exception.h"

namespace corvane::update {

AppUpdateCancelledException::AppUpdateCancelledException()
    : AppUpdateException(QStringLiteral("Update cancelled."))
{
}

} // namespace corvane::update
