#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace corvane::session {

// A JSON object body whose members keep the order given (QJsonDocument sorts
// them), written compactly.
using JsonMembers = QList<QPair<QString, QJsonValue>>;
QByteArray jsonObjectBody(const JsonMembers& members);

} // namespace corvane::session
