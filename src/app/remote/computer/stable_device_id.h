#pragma once

#include <QString>

namespace corvane::remote {

// A new device id: a version-4 UUID from the secure random source, in lower
// case, followed by "-local-client".
QString createStableDeviceId();

} // namespace corvane::remote
