#pragma once

#include "core/app_exception.h"

namespace corvane::workspace {

// A JSON member of the wrong kind (a number where a text is expected) in a
// stored or received record. The whole read fails; the caller decides what
// that means (a stored cache is ignored, a backend answer fails its call).
class JsonFormatException : public core::AppException {
public:
    JsonFormatException(const QString& key, const QString& expectedKind);

    const QString& key() const { return m_key; }

private:
    QString m_key;
};

} // namespace corvane::workspace
