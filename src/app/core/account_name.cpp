#include "account_name.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace corvane::core {

namespace {

// A field of the account entry of a user id, empty when the id has no entry.
QString accountField(uid_t id, char* passwd::*field)
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    passwd entry {};
    passwd* found = nullptr;
    for (;;) {
        const int error = ::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < 1024 * 1024) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !(found->*field))
            return QString();
        return QString::fromLocal8Bit(found->*field);
    }
}

} // namespace

QString processAccountName()
{
    return accountField(::getuid(), &passwd::pw_name);
}

QString rootAccountHome()
{
    return accountField(0, &passwd::pw_dir);
}

} // namespace corvane::core
