/*
 * Shows a square image for a source string. The constructor picks one of three starts: the
 * fallback for a blank source, the decoded image if the loader still keeps it, or a detached
 * coroutine that fills the view in later. The coroutine alone emits settled(), so after the other
 * two starts a caller has to ask isLoaded() or showsFallback() instead.
 */
#include "media_image.h"

#include "media_image_loader.h"

#include "core/async.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane::ui {

MediaImage::MediaImage(const QString& source, int size, std::function<QWidget*()> fallback, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
    , m_makeFallback(std::move(fallback))
    , m_size(size)
{
    setFixedSize(size, size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (source.trimmed().isEmpty())
        showFallback();
    else if (std::optional<QImage> image = MediaImageLoader::cached(source))
        m_image = std::move(*image); // a rebuild paints at once
    else
        core::spawnDetached(loadInto(this, source));
}

void MediaImage::setFit(Fit fit)
{
    m_fit = fit;
    update();
}

void MediaImage::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

QCoro::Task<> MediaImage::loadInto(QPointer<MediaImage> view, QString source)
{
    QImage image = co_await MediaImageLoader::load(source);
    // The view can be destroyed while the load is suspended; the guarded pointer is then null and
    // nothing is touched.
    if (!view)
        co_return;
    if (image.isNull()) {
        view->showFallback();
    } else {
        view->m_image = std::move(image);
        view->update();
    }
    emit view->settled();
}

void MediaImage::showFallback()
{
    // The fallback is built at most once, and without a factory the square stays empty.
    if (m_fallback || !m_makeFallback)
        return;
    m_fallback = m_makeFallback();
    if (m_fallback)
        layout()->addWidget(m_fallback);
}

void MediaImage::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_size, m_size);
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, m_radius, m_radius);
        painter.setClipPath(clip);
    }
    const QSizeF imageSize = m_image.size();
    // With a 200x100 image in a 40 px box, cover scales to 80x40 and the target runs from x = -20
    // to 60, cut off at the widget's edges; contain scales to 40x20, centred from y = 10 to 30.
    const QSizeF fitted
        = imageSize.scaled(box.size(), m_fit == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawImage(target, m_image);
}

} // namespace corvane::ui

#include "moc_media_image.cpp"
