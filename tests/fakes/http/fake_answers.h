#pragma once

#include "net/http_response.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace corvane::testing {

// Answers the fake backends give: a JSON document, raw JSON text, and the
// backend's error form {"message": text}.
net::HttpResponse jsonAnswer(int status, const QJsonObject& object);
net::HttpResponse jsonAnswer(int status, const QJsonArray& array);
net::HttpResponse jsonAnswer(int status, const QByteArray& body);
net::HttpResponse messageAnswer(int status, const QString& text);

} // namespace corvane::testing
