#include "open_file_limit.h"

#include <algorithm>

#include <sys/resource.h>

namespace corvane::net {

qint64 OpenFileLimit::raise(qint64 ceiling)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? rlim_t(ceiling) : std::min(limit.rlim_max, rlim_t(ceiling));
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted)
        return current();
    limit.rlim_cur = wanted;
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
