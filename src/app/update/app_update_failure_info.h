#pragma once

namespace corvane::update {

// An update failure that an earlier run left behind. No installer of this
// platform leaves one.
struct AppUpdateFailureInfo { };

} // namespace corvane::update
