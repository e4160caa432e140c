#pragma once

#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::remote {

// This machine's IPv4 address in the tailnet, as "tailscale ip -4" tells it.
class TailscaleAddress final {
public:
    TailscaleAddress() = delete;

    // Asks "/opt/homebrew/bin/tailscale", "/usr/local/bin/tailscale" and
    // "tailscale" on the search path in turn, each at most for the
    // context's probe limit; the first that succeeds with a dotted IPv4
    // address as its first word gives it. None when no candidate does.
    static QCoro::Task<std::optional<QString>> resolveIpv4(workspace::ProcessContext context);
};

} // namespace corvane::remote
