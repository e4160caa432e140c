#include "fade_transition.h"

#include "ui/theme/app_colors.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace corvane::ui {

namespace {

// Lies over a page that fades in: the background the page shows on, clearing
// from opaque to transparent. It looks like the page's own fade over that
// background, without an off-screen copy of the whole page on every frame
// (a window-sized buffer each time, and memory the allocator keeps).
class PageFadeVeil final : public QWidget {
public:
    explicit PageFadeVeil(QWidget* page)
        : QWidget(page)
    {
        setObjectName(QStringLiteral("page-fade-veil"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(page->rect());
        page->installEventFilter(this);
        raise();
        show();
    }

    void setCover(qreal cover)
    {
        m_cover = cover;
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent()) {
            // It follows the page's size and stays above what the page adds.
            if (event->type() == QEvent::Resize)
                setGeometry(parentWidget()->rect());
            else if (event->type() == QEvent::ChildAdded
                && static_cast<QChildEvent*>(event)->child() != static_cast<QObject*>(this))
                raise();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QColor colour = AppColors::of(this).background;
        colour.setAlphaF(static_cast<float>(m_cover));
        QPainter(this).fillRect(rect(), colour);
    }

private:
    qreal m_cover = 1.0;
};

} // namespace

void FadeTransition::fadeIn(QWidget* widget, int milliseconds)
{
    if (milliseconds <= 0)
        return;
    auto* veil = new PageFadeVeil(widget);
    auto* animation = new QVariantAnimation(veil);
    animation->setDuration(milliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, veil,
        [veil](const QVariant& shown) { veil->setCover(1.0 - shown.toReal()); });
    // The veil goes once the page is fully shown.
    QObject::connect(animation, &QVariantAnimation::finished, veil, &QObject::deleteLater);
    animation->start();
}

} // namespace corvane::ui
