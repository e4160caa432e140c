/*
 * Resolves a tool's name to an executable, runs it within the probe limit and returns its decoded
 * output, with each kind of failure reduced to an empty result.
 */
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
    std::optional<ProcessRun> run;
    try {
        const std::optional<QString> executable = co_await m_lookup.resolveExecutable(name);
        if (executable)
            run = co_await tryRunProgram(m_context, *executable, std::move(arguments), m_context.probeLimit());
    } catch (...) {
        co_return std::nullopt;
    }
    // An unresolved name leaves run empty and so ends here, just like a timeout.
    if (!run || !run->succeeded())
        co_return std::nullopt;
    co_return decodeProcessOutput(run->standardOutput);
}

} // namespace corvane::workspace
