#pragma once

#include <QObject>
#include <QUrl>

namespace corvane::platform {

// Opens web pages, mail drafts and custom URL schemes with the system.
class UrlLauncher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True when the system took the URL.
    virtual bool launch(const QUrl& url) = 0;
};

} // namespace corvane::platform
