/*
 * Runs a modal dialog from opening to its answer. The dialog and the awaiter from open() share one
 * Outcome, so the opener can still read the result after the dialog has been deleted. Every
 * explicit close goes through finish(), which records the result, leaves the route stack, emits
 * finished() and queues the waiting coroutine. The Outcome has room for one waiter, so a dialog
 * should be awaited by one coroutine at a time.
 */
#include "modal_dialog.h"

#include "route_stack.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

namespace {

// The scrim: black at 54 %.
constexpr QRgb scrimColor = 0x8A000000;

} // namespace

ModalDialog::ModalDialog(QWidget* parent)
    : QWidget(parent)
    , m_surface(new QFrame(this))
    , m_contentLayout(new QVBoxLayout(m_surface))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    m_surface->setObjectName(QStringLiteral("corvane-dialog-surface"));
    m_surface->setAttribute(Qt::WA_StyledBackground);
    m_contentLayout->setContentsMargins(24, 24, 24, 24);
    m_contentLayout->setSpacing(16);
    setSurfaceWidth(280, 560);

    // Stretches on both sides of the row and of the column keep the card centred as the window
    // grows.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_surface);
    row->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 24, 40, 24);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
}

ModalDialog::~ModalDialog()
{
    // A dialog that goes away unclosed (its route stack went) still answers
    // its opener, without a result.
    if (!m_outcome->finished) {
        // The result is left as the invalid QVariant, which the opener reads as no result.
        m_outcome->finished = true;
        // The handle is taken out as it is read, so it cannot be resumed twice. The call is queued
        // on the application object because this dialog will be gone when it runs.
        if (std::coroutine_handle<> waiter = std::exchange(m_outcome->waiter, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

void ModalDialog::setSurfaceWidth(int minimum, int maximum)
{
    m_surface->setMinimumWidth(minimum);
    m_surface->setMaximumWidth(maximum);
}

void ModalDialog::done(const QVariant& result)
{
    finish(result);
}

void ModalDialog::dismissWithoutResult()
{
    finish(QVariant());
}

bool ModalDialog::isFinished() const
{
    return m_outcome->finished;
}

void ModalDialog::finish(const QVariant& result)
{
    if (m_outcome->finished)
        return;
    // Set before anything else happens, so a slot or a hide handler that closes the dialog again
    // returns at the check above.
    m_outcome->finished = true;
    m_outcome->result = result;
    hide();
    if (m_navigator)
        m_navigator->detachDialog(this);
    emit finished(result);
    // The waiting opener goes on from the event loop, not from inside the
    // click that closed the dialog.
    if (std::coroutine_handle<> waiter = std::exchange(m_outcome->waiter, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    // Deletion is deferred because this can run inside the dialog's own mouse or key handler.
    deleteLater();
}

ModalDialog::ResultAwaiter ModalDialog::open(RouteStack* navigator)
{
    ResultAwaiter awaiter(m_outcome);
    if (!navigator)
        navigator = RouteStack::root();
    if (!navigator) {
        // With the outcome already finished the awaiter does not suspend and yields an invalid
        // QVariant at once. finished() is not emitted on this path.
        m_outcome->finished = true;
        deleteLater();
        return awaiter;
    }
    m_navigator = navigator;
    navigator->attachDialog(this);
    // The dialog takes the keyboard, so Esc reaches it; Tab moves on into
    // its controls.
    setFocus(Qt::OtherFocusReason);
    return awaiter;
}

void ModalDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(scrimColor));
}

void ModalDialog::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press, on the scrim as well, keeps it from being passed on to the parent
    // widget.
    event->accept();
    if (m_barrierDismissible && !m_surface->geometry().contains(event->position().toPoint()))
        dismissWithoutResult();
}

void ModalDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc is consumed even when the barrier is not dismissible, so it does not reach a parent
        // widget.
        event->accept();
        if (m_barrierDismissible)
            dismissWithoutResult();
        return;
    }
    QWidget::keyPressEvent(event);
}

// For a window 600 px high with padding 24 + 24, spacing 16 and rows of 40 and 36, the chrome is
// 48 + 56 + 52 = 156 and the body gets 600 - 48 - 156 = 396. A tallest of 400 lowers that to 400 -
// 156 = 244.
int ModalDialog::scrollingBodyHeight(std::initializer_list<int> fixedRowHeights, std::optional<int> tallest) const
{
    // What the panel keeps clear of the window's edges.
    constexpr int windowAllowance = 48;
    constexpr int smallestBody = 120;
    const QMargins padding = m_contentLayout->contentsMargins();
    int chrome = padding.top() + padding.bottom();
    for (const int rowHeight : fixedRowHeights)
        chrome += m_contentLayout->spacing() + rowHeight;
    int available = height() - windowAllowance;
    // A height of 0 would make the window's share negative, so the cap is used alone then.
    if (tallest)
        available = height() > 0 ? std::min(*tallest, available) : *tallest;
    return std::max(available - chrome, smallestBody);
}

} // namespace corvane::ui

#include "moc_modal_dialog.cpp"
