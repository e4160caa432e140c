#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

namespace corvane::net {

// The headers of a request or an answer: name and value pairs in order.
using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

inline bool isHeaderNamed(const QByteArray& headerName, QByteArrayView name)
{
    return headerName.size() == name.size() && QByteArrayView(headerName).compare(name, Qt::CaseInsensitive) == 0;
}

// The first value of the header (names compared without case); empty when
// there is none.
inline QByteArray findHeader(const HttpHeaderList& headers, QByteArrayView name)
{
    for (const auto& [headerName, value] : headers) {
        if (isHeaderNamed(headerName, name))
            return value;
    }
    return {};
}

} // namespace corvane::net
