/*
 * Builds JSON responses for tests; messageAnswer() goes through the object overload, so the error
 * form is serialized like other objects.
 */
#include "fake_answers.h"

#include <QJsonDocument>

namespace corvane::testing {

net::HttpResponse jsonAnswer(int status, const QJsonObject& object)
{
    return net::HttpResponse::json(status, QJsonDocument(object));
}

net::HttpResponse jsonAnswer(int status, const QJsonArray& array)
{
    return net::HttpResponse::json(status, QJsonDocument(array));
}

// The bytes are sent unparsed, so malformed JSON can be answered under a JSON content type.
net::HttpResponse jsonAnswer(int status, const QByteArray& body)
{
    net::HttpResponse response;
    response.status = status;
    response.headers.append({ QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") });
    response.body = body;
    return response;
}

net::HttpResponse messageAnswer(int status, const QString& text)
{
    return jsonAnswer(status, QJsonObject { { QStringLiteral("message"), text } });
}

} // namespace corvane::testing
