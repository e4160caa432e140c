#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace corvane::ui {

// A square media image (logo, project icon) loaded by the media rule of
// MediaImageLoader, drawn size x size with rounded corners. While it loads
// the square stays empty; when it cannot be loaded the fallback view shows
// in its place.
class MediaImage final : public QWidget {
    Q_OBJECT
public:
    enum class Fit { cover, contain };

    MediaImage(const QString& source, int size, std::function<QWidget*()> fallback, QWidget* parent = nullptr);

    void setFit(Fit fit);
    void setCornerRadius(qreal radius);
    const QString& source() const { return m_source; }
    bool isLoaded() const { return !m_image.isNull(); }
    bool showsFallback() const { return m_fallback != nullptr; }

signals:
    // The load ended, with the image or with the fallback.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QCoro::Task<> loadInto(QPointer<MediaImage> view, QString source);
    void showFallback();

    QString m_source;
    std::function<QWidget*()> m_makeFallback;
    QPointer<QWidget> m_fallback;
    QImage m_image;
    Fit m_fit = Fit::cover;
    qreal m_radius = 0;
    int m_size;
};

} // namespace corvane::ui
