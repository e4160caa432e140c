#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

class QNetworkAccessManager;

namespace corvane::ui {

// Loads a media image by the app's one rule: a value beginning with
// "assets/" is an application asset, one beginning with "file://" a local
// file, anything else an http(s) URL. Answers a null image on any error.
class MediaImageLoader final {
public:
    MediaImageLoader() = delete;

    static QCoro::Task<QImage> load(QString source);

    // Network loads go through this manager (tests point it at a fake).
    static void setNetworkAccessManager(QNetworkAccessManager* manager);
    static constexpr int transferTimeoutMs = 15000;
};

} // namespace corvane::ui
