#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace corvane::ui {

class Notice;

}

class QFrame;

namespace corvane::ui {

class RouteStack;

// The root notice area: shows notices one after another at the bottom of the
// window, floating above the screens and below the dialogs. A new notice
// waits until the visible one has closed unless that one is hidden first.
class NoticeArea final : public QWidget {
    Q_OBJECT
public:
    enum class Tone { standard, inverse };

    explicit NoticeArea(RouteStack* stack);
    ~NoticeArea() override;

    // The app's root notice area: set by the root view, null before it
    // exists and after it is gone.
    static NoticeArea* root();
    void makeRoot();

    // The toolkit-style notice: a line of text for the standard time.
    Notice* showText(const QString& text);
    Notice* showText(const QString& text, std::chrono::milliseconds duration);
    // A notice with content of its own. The inverse tone is a dark card for
    // white content.
    Notice* showContent(QWidget* content, std::chrono::milliseconds duration, Tone tone = Tone::standard);

    // Hides the visible notice at once; the next queued one follows.
    void hideCurrent();
    Notice* currentNotice() const;
    int queuedCount() const { return static_cast<int>(m_queue.size()); }

    // The standard time of a text notice.
    static constexpr std::chrono::milliseconds standardDuration { 4000 };
    // Every notice time is multiplied by this factor (tests shorten them).
    static void setTimeScale(double factor);
    static std::chrono::milliseconds scaled(std::chrono::milliseconds duration);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Notice;
    Notice* enqueue(QFrame* frame, std::chrono::milliseconds duration);
    void closeNotice(Notice* notice);
    void showNext();
    void place();

    QList<QPointer<Notice>> m_queue;
    QPointer<Notice> m_current;
    QTimer m_timer;
};

} // namespace corvane::ui
