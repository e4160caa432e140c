#pragma once

#include "secure_store_exception.h"

namespace corvane::core {

// The keyring (or the session bus in front of it) gave no answer within the
// answer time limit: the store counts as unavailable for the moment.
class SecureStoreTimeout final : public SecureStoreException {
public:
    explicit SecureStoreTimeout(QString detail);
};

} // namespace corvane::core
