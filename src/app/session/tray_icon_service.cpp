/*
 * Forwards show requests to the window binding and holds a single navigation target, where a new
 * value replaces the old one.
 */
#include "tray_icon_service.h"

#include "window_service_binding.h"

namespace corvane::session {

QCoro::Task<> TrayIconService::initialize()
{
    co_return;
}

void TrayIconService::showMainWindow()
{
    WindowServiceBinding::showMainWindow();
}

void TrayIconService::setNavigationTarget(std::optional<TrayNavigationTarget> target)
{
    // The same target set twice signals once; it signals again only after a change in between,
    // such as the reset to none.
    if (m_navigationTarget == target)
        return;
    m_navigationTarget = target;
    Q_EMIT navigationTargetChanged();
}

} // namespace corvane::session

#include "moc_tray_icon_service.cpp"
