/*
 * Searches by stopping the element walk at the first match, hence the negation.
 */
#include "header_tokens.h"

namespace corvane::net {

bool hasHeaderToken(QByteArrayView value, QByteArrayView token)
{
    return !forEachHeaderToken(
        value, [token](QByteArrayView part) { return part.compare(token, Qt::CaseInsensitive) != 0; });
}

} // namespace corvane::net
