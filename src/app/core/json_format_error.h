#pragma once

#include "core/app_exception.h"

namespace corvane::core {

// Stored or received JSON that is not JSON, or whose member has the wrong
// kind (a number where a text is expected). The whole read fails; the caller
// decides what that means (a stored cache is ignored, a backend answer fails
// its call).
class JsonFormatError : public AppException {
public:
    using AppException::AppException;

    // The member `key` is absent or not of the kind named, such as "ein Text".
    static JsonFormatError wrongKind(const QString& key, const QString& expectedKind);
};

} // namespace corvane::core
