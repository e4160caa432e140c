#pragma once

#include "core/app_exception.h"

namespace corvane::core {

// The secure credential store could not read, write or remove an item. The
// message is for the user; the detail (the store's own error text) is for
// logs and never holds the item's value.
class SecureStoreException : public AppException {
public:
    SecureStoreException(QString message, QString detail);

    const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

} // namespace corvane::core
