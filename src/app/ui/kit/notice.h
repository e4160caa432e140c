#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>

#include <QFrame>

namespace corvane::ui {

class NoticeArea;

// The handle of one notice of the notice area: queued, then shown for its
// duration, then closed. closed() comes exactly once, from the event loop,
// whatever closed it (its time ran out, it was hidden, or the area went
// away); the handle is deleted right after.
class Notice final : public QObject {
    Q_OBJECT
public:
    enum class State { queued, visible, closed };

    State state() const { return m_state; }
    std::chrono::milliseconds duration() const { return m_duration; }
    // The notice's card while it is visible.
    QFrame* frame() const { return m_frame; }

    // Hides it (when visible) or takes it out of the queue.
    void close();

signals:
    void shown();
    void closed();

private:
    friend class NoticeArea;
    Notice(NoticeArea* area, QFrame* frame, std::chrono::milliseconds duration);

    QPointer<NoticeArea> m_area;
    QPointer<QFrame> m_frame;
    std::chrono::milliseconds m_duration;
    State m_state = State::queued;
    bool m_announced = false;
};

} // namespace corvane::ui
