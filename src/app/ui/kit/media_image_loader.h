#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace corvane::ui {

// Loads a media image by the app's one rule: a value beginning with
// "assets/" is an application asset, one beginning with "file://" a local
// file, anything else an http(s) URL. Answers a null image on any error.
//
// Decoded images are kept by their source for the process, up to
// cacheLimitKiB (the least recently used go first): views rebuilt on every
// queue or session notice paint at once and ask nobody. Loads of one source
// that overlap share one request. A failed load is not kept, so the next
// view asks again.
class MediaImageLoader final {
public:
    MediaImageLoader() = delete;

    static constexpr qsizetype cacheLimitKiB = 48 * 1024;

    static QCoro::Task<QImage> load(QString source);
    // The decoded image of an earlier load, or none.
    static std::optional<QImage> cached(const QString& source);

    // Network loads go through this manager (tests point it at a fake).
    static void setNetworkAccessManager(QNetworkAccessManager* manager);
    static constexpr int transferTimeoutMs = 15000;
};

} // namespace corvane::ui
