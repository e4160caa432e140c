#include "header_validation.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace corvane::net {

namespace {

// Which bytes may stand in a token, looked up (every header of every
// request passes here).
constexpr std::array<bool, 256> tokenChars = [] {
    std::array<bool, 256> table {};
    for (char c = 'a'; c <= 'z'; ++c)
        table[static_cast<unsigned char>(c)] = true;
    for (char c = 'A'; c <= 'Z'; ++c)
        table[static_cast<unsigned char>(c)] = true;
    for (char c = '0'; c <= '9'; ++c)
        table[static_cast<unsigned char>(c)] = true;
    for (const char c : std::string_view("!#$%&'*+-.^_`|~"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool isTokenChar(char c)
{
    return tokenChars[static_cast<unsigned char>(c)];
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
    return std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool isOneOfNames(QByteArrayView name, std::initializer_list<QByteArrayView> names)
{
    // The names are ASCII: folding ASCII letters is enough, and cheaper
    // than the library's comparison for these short names.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; };
    for (const QByteArrayView candidate : names) {
        if (candidate.size() == name.size()
            && std::equal(
                name.begin(), name.end(), candidate.begin(), [&lower](char a, char b) { return lower(a) == lower(b); }))
            return true;
    }
    return false;
}

bool isValidOriginFormTarget(QByteArrayView target)
{
    return target.startsWith('/') && std::all_of(target.begin(), target.end(), isVisibleAscii);
}

} // namespace corvane::net
