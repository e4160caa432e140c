#pragma once

#include "brightness.h"

namespace corvane::ui {

// The platform's light or dark appearance. Qt 6.4 has no colour-scheme hint:
// each platform answers in its own source file.
class SystemAppearance final {
public:
    static Brightness brightness();
};

} // namespace corvane::ui
