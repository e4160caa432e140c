#pragma once

#include <QByteArrayView>

namespace corvane::net {

// Whether a comma-separated header value ("keep-alive, Upgrade") holds the
// token, ignoring case.
bool hasHeaderToken(QByteArrayView value, QByteArrayView token);

} // namespace corvane::net
