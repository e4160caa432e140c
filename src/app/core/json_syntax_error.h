#pragma once

#include "json_format_error.h"

namespace corvane::core {

// Text that is not JSON at all (as opposed to JSON whose member has the
// wrong kind): for a backend answer, a sign that something other than the
// backend answered, such as a proxy's error page.
class JsonSyntaxError final : public JsonFormatError {
public:
    using JsonFormatError::JsonFormatError;
};

} // namespace corvane::core
