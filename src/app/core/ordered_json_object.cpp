#include "ordered_json_object.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace corvane::core {

namespace {

// QJsonDocument holds only objects and arrays: a scalar is written as the
// single element of an array and the brackets are cut off again.
QByteArray encodeValue(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QJsonValue& value)
{
    insertEncoded(key, encodeValue(value));
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const OrderedJsonObject& value)
{
    insertEncoded(key, value.toJson());
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QList<OrderedJsonObject>& values)
{
    QByteArray encoded("[");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            encoded += ',';
        encoded += values.at(i).toJson();
    }
    encoded += ']';
    insertEncoded(key, std::move(encoded));
    return *this;
}

QStringList OrderedJsonObject::keys() const
{
    QStringList result;
    result.reserve(m_members.size());
    for (const Member& member : m_members)
        result.append(member.key);
    return result;
}

bool OrderedJsonObject::contains(const QString& key) const
{
    for (const Member& member : m_members) {
        if (member.key == key)
            return true;
    }
    return false;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray text("{");
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            text += ',';
        text += encodeValue(QJsonValue(m_members.at(i).key));
        text += ':';
        text += m_members.at(i).encodedValue;
    }
    text += '}';
    return text;
}

QJsonObject OrderedJsonObject::toJsonObject() const
{
    return QJsonDocument::fromJson(toJson()).object();
}

void OrderedJsonObject::insertEncoded(const QString& key, QByteArray encodedValue)
{
    for (Member& member : m_members) {
        if (member.key == key) {
            member.encodedValue = std::move(encodedValue);
            return;
        }
    }
    m_members.append({ key, std::move(encodedValue) });
}

} // namespace corvane::core
