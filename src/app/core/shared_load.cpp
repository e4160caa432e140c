/*
 * Marks a load as ended before signalling, so that hasEnded() is already true for whoever the
 * signal reaches.
 */
#include "shared_load.h"

namespace corvane::core::detail {

void SharedLoadEnd::end()
{
    m_ended = true;
    Q_EMIT ended();
}

} // namespace corvane::core::detail

#include "moc_shared_load.cpp"
