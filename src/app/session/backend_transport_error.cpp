/*
 * Passes the description to std::runtime_error as UTF-8 text.
 */
#include "backend_transport_error.h"

namespace corvane::session {

BackendTransportError::BackendTransportError(const QString& description)
    : std::runtime_error(description.toStdString())
{
}

} // namespace corvane::session
