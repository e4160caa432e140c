#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace corvane::platform {

// Receives the links the system hands to the app: the one that started it and
// every later one.
class DeepLinkReceiver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QString> initialLink() const = 0;

Q_SIGNALS:
    void linkReceived(const QString& link);
};

} // namespace corvane::platform
