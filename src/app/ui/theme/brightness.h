#pragma once

namespace corvane::ui {

// The brightness of a theme: which of the two palettes it paints with.
enum class Brightness { light, dark };

} // namespace corvane::ui
