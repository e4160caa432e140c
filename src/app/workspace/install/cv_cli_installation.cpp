/*
 * Installs the cv CLI when the probe does not find it, and brings a list of tool statuses up to
 * date afterwards. The install follows the events of an installer session, passes their messages
 * on and reduces the outcome to true or false. The list method builds on that: only after a
 * successful install does it inspect cv again, replace its entry and store the list in the cache.
 */
#include "cv_cli_installation.h"

#include "tool_installer.h"

#include "workspace/tools/cv_cli_inspector.h"
#include "workspace/tools/cv_cli_probe.h"
#include "workspace/tools/tool_status_cache.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"

#include <algorithm>

namespace corvane::workspace {

CvCliInstallation::CvCliInstallation(
    const ToolInstaller& installer, const CvCliProbe& probe, const CvCliInspector& inspector, ToolStatusCache& cache)
    : m_installer(installer)
    , m_probe(probe)
    , m_inspector(inspector)
    , m_cache(cache)
{
}

QCoro::Task<bool> CvCliInstallation::ensureCvCliInstalled(Log log, ShouldCancel shouldCancel) const
{
    // Outside the try block, as is the probe at the end: an exception from either reaches the
    // caller.
    const bool present = co_await m_probe.cvCliIsInstalled();
    if (present)
        co_return true;
    // Capturing by reference holds across the co_awaits, because log is a by-value parameter and
    // lives in the coroutine's frame.
    const auto tell = [&log](const QString& line) {
        if (log)
            log(line);
    };
    tell(QStringLiteral("cv CLI wird installiert..."));
    bool succeeded = false;
    try {
        const ToolInstallSession session = m_installer.installTool(CvCliProbe::toolId);
        while (const std::optional<ToolInstallProgress> event = co_await session.next()) {
            // Asked once per event, so a cancellation takes effect when the next event arrives;
            // that event's message is dropped.
            if (shouldCancel && shouldCancel()) {
                session.cancel();
                co_return false;
            }
            const QString message = event->message().trimmed();
            if (!message.isEmpty())
                tell(message);
            // Success does not end the loop: the session is read to its end, and a later final
            // event of another state still gives false.
            if (event->state() == DeveloperToolInstallState::success)
                succeeded = true;
            else if (event->isFinal())
                co_return false;
        }
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[CvCli] Install failed: ") + core::describeException(std::current_exception()));
        co_return false;
    }
    if (succeeded)
        co_return true;
    // The events ended without a success or a final failure, so the probe decides.
    co_return co_await m_probe.cvCliIsInstalled();
}

QCoro::Task<QList<DeveloperToolStatus>> CvCliInstallation::autoInstallCvCliIfNeeded(
    QList<DeveloperToolStatus> tools) const
{
    const auto cv = std::find_if(tools.cbegin(), tools.cend(),
        [](const DeveloperToolStatus& tool) { return tool.executable() == CvCliProbe::toolId; });
    // A list without a cv entry is returned as it came, and nothing is installed.
    if (cv == tools.cend() || cv->installed())
        co_return tools;
    const bool installed = co_await ensureCvCliInstalled({});
    if (!installed)
        co_return tools;
    const DeveloperToolStatus fresh = co_await m_inspector.inspect();
    // Works on the coroutine's own copy of the list. The iterator cv must not be used from here
    // on, as this non-const loop may detach the list.
    for (DeveloperToolStatus& tool : tools) {
        if (tool.executable() == CvCliProbe::toolId)
            tool = fresh;
    }
    m_cache.persist(tools);
    co_return tools;
}

} // namespace corvane::workspace
