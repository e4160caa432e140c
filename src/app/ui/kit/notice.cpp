/*
 * A handle that leaves the closing to its notice area and does nothing once closed or when the
 * area is gone.
 */
#include "notice.h"

#include "notice_area.h"

namespace corvane::ui {

Notice::Notice(NoticeArea* area, QFrame* frame, std::chrono::milliseconds duration)
    : QObject(area)
    , m_area(area)
    , m_frame(frame)
    , m_duration(duration)
{
}

void Notice::close()
{
    if (m_state != State::closed && m_area)
        m_area->closeNotice(this);
}

} // namespace corvane::ui

#include "moc_notice.cpp"
