/*
 * Shows queued notices one at a time over the route stack. Text or custom content is wrapped in a
 * hidden frame and queued; showNext() makes the first usable entry current and starts the timer. A
 * timeout or an explicit close leads to closeNotice(), which clears the current notice at once but
 * leaves closed(), the handle's deletion and the next notice to a queued call. The queue, the
 * current notice and the timer have to change together for this to hold.
 */
#include "notice_area.h"

#include "notice.h"
#include "route_stack.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

QPointer<NoticeArea>& rootArea()
{
    static QPointer<NoticeArea> root;
    return root;
}

double& timeScale()
{
    static double factor = 1.0;
    return factor;
}

// A floating notice keeps this distance from the window's edges.
constexpr int sideMargin = 16;
constexpr int bottomMargin = 12;
constexpr int widestNotice = 720;

} // namespace

NoticeArea::NoticeArea(RouteStack* stack)
    : QWidget(stack)
{
    setObjectName(QStringLiteral("corvane-notice-area"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NoticeArea::hideCurrent);
    stack->addFloatingLayer(this);
    // The area is placed by hand, so it watches the stack for resizes to stay at the bottom.
    stack->installEventFilter(this);
}

NoticeArea::~NoticeArea()
{
    // Another area may have become the root since; its registration must survive this one.
    if (rootArea() == this)
        rootArea() = nullptr;
    // Handles are children of the area: whoever waits for closed() hears it
    // now, as the area goes.
    const QList<Notice*> notices = findChildren<Notice*>(Qt::FindDirectChildrenOnly);
    for (Notice* notice : notices) {
        notice->m_state = Notice::State::closed;
        // The flag keeps closed() to a single emission. A notice closed just before has its
        // announcement still queued, and that call is dropped with the area, so it is made here.
        if (!std::exchange(notice->m_announced, true))
            emit notice->closed();
    }
}

NoticeArea* NoticeArea::root()
{
    return rootArea();
}

void NoticeArea::makeRoot()
{
    rootArea() = this;
}

void NoticeArea::setTimeScale(double factor)
{
    timeScale() = factor;
}

// A factor of 0.5 turns 4000 ms into 2000 ms; fractions of a millisecond are cut off. The factor
// is applied when a notice is shown, so a change also reaches notices still in the queue.
std::chrono::milliseconds NoticeArea::scaled(std::chrono::milliseconds duration)
{
    return std::chrono::milliseconds(static_cast<qint64>(static_cast<double>(duration.count()) * timeScale()));
}

Notice* NoticeArea::showText(const QString& text)
{
    return showText(text, standardDuration);
}

Notice* NoticeArea::showText(const QString& text, std::chrono::milliseconds duration)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("corvane-notice-text"));
    // Notices carry outside texts too (a server's message): never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return showContent(label, duration);
}

Notice* NoticeArea::showContent(QWidget* content, std::chrono::milliseconds duration, Tone tone)
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("corvane-notice"));
    frame->setProperty("tone", tone == Tone::inverse ? QStringLiteral("inverse") : QStringLiteral("standard"));
    frame->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(content);
    frame->hide();
    return enqueue(frame, duration);
}

Notice* NoticeArea::enqueue(QFrame* frame, std::chrono::milliseconds duration)
{
    auto* notice = new Notice(this, frame, duration);
    m_queue.append(notice);
    // When nothing is visible the notice is shown inside this call, so shown() is emitted before
    // the caller has the handle; state() tells which case it was.
    if (!m_current)
        showNext();
    return notice;
}

Notice* NoticeArea::currentNotice() const
{
    return m_current;
}

void NoticeArea::hideCurrent()
{
    if (m_current)
        closeNotice(m_current);
}

void NoticeArea::closeNotice(Notice* notice)
{
    if (notice->m_state == Notice::State::closed)
        return;
    // Has to be read before m_current is cleared below, since the queued call needs it to decide
    // whether the next notice is due.
    const bool wasCurrent = notice == m_current;
    notice->m_state = Notice::State::closed;
    m_queue.removeAll(notice);
    if (QFrame* frame = notice->m_frame) {
        layout()->removeWidget(frame);
        frame->hide();
        frame->deleteLater();
    }
    if (wasCurrent) {
        // A timer left running would cut short the notice that comes next.
        m_timer.stop();
        m_current = nullptr;
        hide();
    }
    // Whoever closed it goes on first; closed() and the next notice follow
    // from the event loop.
    QPointer<Notice> guarded(notice);
    // Using the area as context drops the call if the area is destroyed first; the destructor then
    // announces the notice.
    QMetaObject::invokeMethod(
        this,
        [this, guarded, wasCurrent] {
            if (guarded) {
                if (!std::exchange(guarded->m_announced, true))
                    emit guarded->closed();
                guarded->deleteLater();
            }
            // A notice added between the close and this call has already started the queue again,
            // in order, so there may be a current one by now.
            if (wasCurrent && !m_current)
                showNext();
        },
        Qt::QueuedConnection);
}

void NoticeArea::showNext()
{
    while (!m_queue.isEmpty() && !m_current) {
        QPointer<Notice> next = m_queue.takeFirst();
        // Entries whose handle or frame was deleted while waiting are skipped.
        if (!next || next->m_state != Notice::State::queued || !next->m_frame)
            continue;
        m_current = next;
        next->m_state = Notice::State::visible;
        layout()->addWidget(next->m_frame);
        next->m_frame->show();
        show();
        place();
        raise();
        m_timer.start(scaled(next->m_duration));
        // A slot may close the notice right here. m_current is then null again and the loop goes
        // on to the next entry.
        emit next->shown();
    }
}

void NoticeArea::place()
{
    const QWidget* parent = parentWidget();
    if (!parent || !m_current)
        return;
    // In a 1000x700 parent the width is min(968, 720) = 720 and x is 140; a 48 px high notice sits
    // at y = 700 - 12 - 48 = 640. A 400 px wide parent gives 368 at x = 16.
    const int width = std::min(parent->width() - 2 * sideMargin, widestNotice);
    // Wrapped text gets taller as it gets narrower, so the height is asked for after the width is
    // settled.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((parent->width() - width) / 2, parent->height() - bottomMargin - height, width, height);
}

bool NoticeArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane::ui

#include "moc_notice_area.cpp"
