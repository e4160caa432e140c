/*
 * Runs the asdf check through a shared load that keeps its result, so probe() does the work and
 * info() only hands it out.
 */
#include "asdf_info_probe.h"

#include "asdf_commands.h"

#include "workspace/process/executable_lookup.h"

namespace corvane::workspace {

AsdfInfoProbe::AsdfInfoProbe(const ExecutableLookup& lookup, const AsdfCommands& asdf)
    : m_lookup(lookup)
    , m_asdf(asdf)
{
}

QCoro::Task<AsdfInfo> AsdfInfoProbe::info()
{
    // The probe stays while a row waits for it or runs it.
    const std::shared_ptr<AsdfInfoProbe> self = shared_from_this();
    const core::SharedLoad<AsdfInfo>::Load probing = [self] { return self->probe(); };
    QCoro::Task<AsdfInfo> answer = m_info.get(probing);
    co_return co_await std::move(answer);
}

QCoro::Task<AsdfInfo> AsdfInfoProbe::probe()
{
    AsdfInfo info;
    info.hasAsdf = co_await m_lookup.commandExists(QStringLiteral("asdf"));
    // Without asdf the set stays empty, even where plug-in folders are still on disk.
    if (info.hasAsdf)
        info.plugins = co_await m_asdf.loadInstalledAsdfPluginNames();
    co_return info;
}

} // namespace corvane::workspace
