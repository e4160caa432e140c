#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <initializer_list>
#include <memory>
#include <optional>

class QFrame;
class QVBoxLayout;

namespace corvane::ui {

class RouteStack;

// A modal dialog in the app's style: a scrim over the whole window and a
// card in the middle. A click on the scrim or Esc closes it without a result
// unless that is switched off. It is a route of the route stack: while it is
// open, the screen below is not the current route.
//
// The opener gets the result through finished() or by awaiting open(); an
// invalid QVariant means "closed without a result" and is treated like the
// dialog's cancel value.
class ModalDialog : public QWidget {
    Q_OBJECT
public:
    explicit ModalDialog(QWidget* parent = nullptr);
    ~ModalDialog() override;
    Q_DISABLE_COPY_MOVE(ModalDialog)

    void setBarrierDismissible(bool dismissible) { m_barrierDismissible = dismissible; }
    bool isBarrierDismissible() const { return m_barrierDismissible; }

    // The card and the layout that takes the dialog's content.
    QFrame* surface() const { return m_surface; }
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    void setSurfaceWidth(int minimum, int maximum);

    // Closes the dialog with a result, or without one. Only the first call
    // counts.
    void done(const QVariant& result);
    void dismissWithoutResult();
    bool isFinished() const;

    struct Outcome {
        bool finished = false;
        QVariant result;
        std::coroutine_handle<> waiter;
    };
    class ResultAwaiter {
    public:
        explicit ResultAwaiter(std::shared_ptr<Outcome> outcome)
            : m_outcome(std::move(outcome))
        {
        }
        bool await_ready() const noexcept { return m_outcome->finished; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { m_outcome->waiter = waiter; }
        QVariant await_resume() const { return m_outcome->result; }

    private:
        std::shared_ptr<Outcome> m_outcome;
    };

    // Shows the dialog on the route stack (the root one when none is given)
    // and answers its result once it closed. Without a route stack the
    // dialog is discarded and the answer is "no result".
    ResultAwaiter open(RouteStack* navigator = nullptr);

signals:
    void finished(const QVariant& result);

protected:
    // The height left for a scrolling body in the content beside fixed rows
    // of the given heights (each one layout spacing apart from it): the
    // window's height less a margin and the rows, capped at the panel's
    // tallest height when given, never under 120 px.
    int scrollingBodyHeight(
        std::initializer_list<int> fixedRowHeights, std::optional<int> tallest = std::nullopt) const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(const QVariant& result);

    QFrame* m_surface;
    QVBoxLayout* m_contentLayout;
    QPointer<RouteStack> m_navigator;
    std::shared_ptr<Outcome> m_outcome = std::make_shared<Outcome>();
    bool m_barrierDismissible = true;
};

// Opens a dialog and waits for its result, converted to T; none when it
// closed without one.
template <typename T> QCoro::Task<std::optional<T>> showDialog(ModalDialog* dialog, RouteStack* navigator = nullptr)
{
    const QVariant result = co_await dialog->open(navigator);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.value<T>();
}

} // namespace corvane::ui
