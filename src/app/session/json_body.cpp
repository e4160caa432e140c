#include "json_body.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace corvane::session {

QByteArray jsonObjectBody(const JsonMembers& members)
{
    QByteArray body("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            body += ',';
        // The key is written as a JSON string, the value through a one-element
        // array, so both are escaped exactly as QJsonDocument escapes them.
        const QByteArray key = QJsonDocument(QJsonArray { members.at(i).first }).toJson(QJsonDocument::Compact);
        const QByteArray value = QJsonDocument(QJsonArray { members.at(i).second }).toJson(QJsonDocument::Compact);
        body += key.mid(1, key.size() - 2);
        body += ':';
        body += value.mid(1, value.size() - 2);
    }
    body += '}';
    return body;
}

} // namespace corvane::session
