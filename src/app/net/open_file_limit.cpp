#include "open_file_limit.h"

#include <algorithm>

#include <sys/resource.h>
#ifdef __APPLE__
#include <sys/syslimits.h> // OPEN_MAX
#endif

namespace corvane::net {

namespace {

std::optional<qint64> limitValue(rlim_t value)
{
    return value == RLIM_INFINITY ? std::nullopt : std::optional<qint64>(qint64(value));
}

// The most the system takes as a soft limit, whatever the hard limit says:
// macOS refuses more than OPEN_MAX (and its hard limit is often unlimited).
std::optional<qint64> systemMostOpenFiles()
{
#ifdef __APPLE__
    return OPEN_MAX;
#else
    return std::nullopt;
#endif
}

} // namespace

std::optional<qint64> OpenFileLimit::softLimitToAsk(
    std::optional<qint64> soft, std::optional<qint64> hard, qint64 ceiling, std::optional<qint64> systemMost)
{
    qint64 wanted = hard ? std::min(*hard, ceiling) : ceiling;
    if (systemMost)
        wanted = std::min(wanted, *systemMost);
    if (!soft || *soft >= wanted)
        return std::nullopt;
    return wanted;
}

qint64 OpenFileLimit::raise(qint64 ceiling)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const std::optional<qint64> wanted
        = softLimitToAsk(limitValue(limit.rlim_cur), limitValue(limit.rlim_max), ceiling, systemMostOpenFiles());
    if (!wanted)
        return current();
    limit.rlim_cur = rlim_t(*wanted);
    ::setrlimit(RLIMIT_NOFILE, &limit); // on failure the old limit stays in force
    return current();
}

qint64 OpenFileLimit::current()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return limit.rlim_cur == RLIM_INFINITY ? qint64(1) << 30 : qint64(limit.rlim_cur);
}

} // namespace corvane::net
