#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::core {

// A JSON object that keeps its members in the order they were inserted.
// QJsonDocument sorts keys; files and bodies whose layout is fixed are written
// with this instead. Read from a text, it keeps the text's order at every
// depth, and values it is not asked to change are written back as they were
// spelled (numbers, escapes), only with the blanks between tokens redone.
class OrderedJsonObject final {
public:
    // The members of a JSON object text in their order. Raises
    // JsonFormatError when the text is not JSON or not an object.
    static OrderedJsonObject parse(const QByteArray& text);

    // A key inserted again keeps its place and takes the new value.
    OrderedJsonObject& insert(const QString& key, const QJsonValue& value);
    OrderedJsonObject& insert(const QString& key, const OrderedJsonObject& value);
    OrderedJsonObject& insert(const QString& key, const QList<OrderedJsonObject>& values);

    QStringList keys() const;
    bool contains(const QString& key) const;
    // The member's value; undefined when it is absent.
    QJsonValue value(const QString& key) const;
    bool isEmpty() const { return m_members.isEmpty(); }

    // Compact JSON text (no blanks), members in insertion order.
    QByteArray toJson() const;
    // The same text indented by two spaces per level, one member or element
    // per line, ": " between key and value; empty objects and lists stay
    // "{}" and "[]". No line feed at the end.
    QByteArray toIndentedJson() const;
    // Compact JSON text of a list of objects.
    static QByteArray arrayToJson(const QList<OrderedJsonObject>& values);
    // The same members as a QJsonObject (whose own order is sorted).
    QJsonObject toJsonObject() const;

private:
    struct Member {
        QString key;
        QByteArray encodedValue;
    };
    void insertEncoded(const QString& key, QByteArray encodedValue);

    QList<Member> m_members;
};

} // namespace corvane::core
