#include "command_runner.h"

#include "child_process.h"
#include "process_output.h"

#include <utility>

namespace corvane::workspace {

CommandRunner::CommandRunner(const ExecutableLookup& lookup, ProcessContext context)
    : m_lookup(lookup)
    , m_context(std::move(context))
{
}

QCoro::Task<std::optional<QString>> CommandRunner::runCommand(QString name, QStringList arguments) const
{
    try {
        const std::optional<QString> executable = co_await m_lookup.resolveExecutable(name);
        if (!executable)
            co_return std::nullopt;
        const ProcessRun run = co_await runChildProcess(m_context, *executable, arguments, m_context.probeLimit());
        if (!run.succeeded())
            co_return std::nullopt;
        co_return decodeProcessOutput(run.standardOutput);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace corvane::workspace
