/*
 * Keeps a scroll area's fixed height at the smaller of its content's height and a limit. A change
 * of content, limit, view size or content layout ends in fit(), which measures through
 * contentHeight() and then sets the height.
 */
#include "bounded_scroll_area.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

#include <algorithm>

namespace corvane::ui {

BoundedScrollArea::BoundedScrollArea(int heightLimit, QWidget* parent)
    : QScrollArea(parent)
    , m_limit(heightLimit)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
}

void BoundedScrollArea::replaceContent(QWidget* content)
{
    if (QWidget* old = takeWidget()) {
        // The old widget lives on until its deferred delete, so the filter is removed to keep its
        // late events out of here.
        old->removeEventFilter(this);
        old->hide();
        old->deleteLater();
    }
    setWidget(content);
    if (content)
        content->installEventFilter(this);
    fit();
}

void BoundedScrollArea::setHeightLimit(int limit)
{
    if (limit == m_limit)
        return;
    m_limit = limit;
    fit();
}

int BoundedScrollArea::contentHeight() const
{
    const QWidget* content = widget();
    if (!content)
        return 0;
    // The content is as wide as the view, less a scroll bar when it shows.
    int width = viewport()->width();
    // Before the view has a width, the content's preferred width stands in, raised to at least 1
    // so that the height is asked for a positive width.
    if (width <= 0)
        width = std::max(content->sizeHint().width(), 1);
    if (const QLayout* layout = content->layout(); layout && layout->hasHeightForWidth())
        return layout->totalHeightForWidth(width);
    if (content->hasHeightForWidth())
        return content->heightForWidth(width);
    return content->sizeHint().height();
}

void BoundedScrollArea::fit()
{
    if (m_fitting)
        return;
    // setFixedHeight() can resize the view at once and re-enter through resizeEvent(); the flag
    // stops that recursion.
    m_fitting = true;
    // With a limit of 380, content of 500 px gives 380 and content of 120 px gives 120; a negative
    // limit counts as 0.
    const int wanted = std::min(contentHeight(), std::max(m_limit, 0));
    if (height() != wanted)
        setFixedHeight(wanted);
    m_fitting = false;
}

bool BoundedScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        fit();
    return QScrollArea::eventFilter(watched, event);
}

void BoundedScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fit();
}

} // namespace corvane::ui

#include "moc_bounded_scroll_area.cpp"
