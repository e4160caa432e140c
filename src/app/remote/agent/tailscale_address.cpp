/*
 * Runs the command-line candidates one after another, suspending the caller while each one works,
 * and turns the first usable output into an address; a candidate that fails only moves the search
 * on.
 */
#include "tailscale_address.h"

#include "workspace/process/child_process.h"
#include "workspace/process/process_output.h"

#include <QRegularExpression>

namespace corvane::remote {

QCoro::Task<std::optional<QString>> TailscaleAddress::resolveIpv4(workspace::ProcessContext context)
{
    static const QRegularExpression address(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList candidates { context.path(QStringLiteral("/opt/homebrew/bin/tailscale")),
        context.path(QStringLiteral("/usr/local/bin/tailscale")), QStringLiteral("tailscale") };
    const QStringList arguments { QStringLiteral("ip"), QStringLiteral("-4") };
    for (const QString& candidate : candidates) {
        const std::optional<workspace::ProcessRun> run
            = co_await workspace::tryRunProgram(context, candidate, arguments, context.probeLimit());
        if (!run || !run->succeeded())
            continue;
        const QStringList words
            = workspace::decodeProcessOutput(run->standardOutput).split(whiteSpace, Qt::SkipEmptyParts);
        // Empty output gives an empty string, which the pattern rejects, so the next candidate is
        // tried.
        const QString first = words.isEmpty() ? QString() : words.constFirst();
        if (address.match(first).hasMatch())
            co_return first;
    }
    co_return std::nullopt;
}

} // namespace corvane::remote
