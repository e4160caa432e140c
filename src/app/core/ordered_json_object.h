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
// with this instead.
class OrderedJsonObject final {
public:
    // A key inserted again keeps its place and takes the new value.
    OrderedJsonObject& insert(const QString& key, const QJsonValue& value);
    OrderedJsonObject& insert(const QString& key, const OrderedJsonObject& value);
    OrderedJsonObject& insert(const QString& key, const QList<OrderedJsonObject>& values);

    QStringList keys() const;
    bool contains(const QString& key) const;
    bool isEmpty() const { return m_members.isEmpty(); }

    // Compact JSON text (no blanks), members in insertion order.
    QByteArray toJson() const;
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
