#pragma once

#include "platform_credential_store.h"

#include <memory>

namespace corvane::core {

// The app's one credential store, as the service registry holds it: the
// services that keep secrets share it, and the start-up sets its answer time
// limit before the first screen of workspace mode.
struct SharedCredentialStore {
    std::shared_ptr<PlatformCredentialStore> store;
};

} // namespace corvane::core
