#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace corvane::session {

// One HTTP answer of the backend or the sign-in provider, and the reading of
// its JSON with the backend's error contract.
struct BackendAnswer {
    int status = 0;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status <= 299; }

    // A non-empty body as JSON (core::JsonFormatError when it is not JSON), none for
    // an empty body. A status outside 200-299 raises BackendRequestException:
    // with the object's "message" when that is text, with the text form of
    // its first element when it is a non-empty list, else "Backend request
    // failed with status <status>.".
    std::optional<QJsonValue> decode() const;
    // decode(), then "Unexpected backend response." unless it is an object.
    QJsonObject decodeObject() const;
    // decode(), then "Unexpected backend response." unless it is a list.
    QJsonArray decodeList() const;
};

} // namespace corvane::session
