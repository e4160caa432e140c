#include "header_validation.h"

#include <algorithm>

namespace corvane::net {

namespace {

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isVisibleAscii(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F;
}

} // namespace

bool isHttpToken(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

bool isValidHeaderValue(QByteArrayView value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

bool isOneOfNames(QByteArrayView name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        const QByteArrayView other(candidate);
        if (other.size() == name.size() && name.compare(other, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isValidOriginFormTarget(QByteArrayView target)
{
    return target.startsWith('/') && std::all_of(target.begin(), target.end(), isVisibleAscii);
}

} // namespace corvane::net
