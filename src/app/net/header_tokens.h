#pragma once

#include <QByteArrayView>

namespace corvane::net {

// Calls visit(element) for every element of a comma-separated header value
// ("gzip, chunked"), blanks around it trimmed and empty elements skipped,
// until visit returns false. True when it never did.
template <typename Visit> bool forEachHeaderToken(QByteArrayView value, Visit visit)
{
    while (!value.isEmpty()) {
        const qsizetype comma = value.indexOf(',');
        const QByteArrayView part = (comma < 0 ? value : value.first(comma)).trimmed();
        if (!part.isEmpty() && !visit(part))
            return false;
        value = comma < 0 ? QByteArrayView() : value.sliced(comma + 1);
    }
    return true;
}

// Whether a comma-separated header value ("keep-alive, Upgrade") holds the
// token, ignoring case.
bool hasHeaderToken(QByteArrayView value, QByteArrayView token);

} // namespace corvane::net
