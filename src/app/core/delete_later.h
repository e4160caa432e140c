#pragma once

#include <QObject>

#include <memory>

namespace corvane::core {

// Deleter of a unique_ptr to a QObject that may still be delivering a
// signal when its owner lets go of it (a network reply, a keychain job).
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T> using DeleteLaterPointer = std::unique_ptr<T, DeleteLater>;

} // namespace corvane::core
