#pragma once

#include <QByteArrayView>

#include <initializer_list>

namespace corvane::net {

// Checks of what goes into an HTTP head, so that no value from outside can
// split a request or answer into two.

// A token (RFC 9110): a header name or a method.
bool isHttpToken(QByteArrayView text);
// A header value without CR, LF or NUL.
bool isValidHeaderValue(QByteArrayView value);
// Whether the header name (or method) is one of the names, ignoring case.
// The names must be ASCII.
bool isOneOfNames(QByteArrayView name, std::initializer_list<QByteArrayView> names);

// A request target in origin form: "/" first, then no blank, control byte or
// byte outside ASCII.
bool isValidOriginFormTarget(QByteArrayView target);

} // namespace corvane::net
