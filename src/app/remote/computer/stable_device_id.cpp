/*
 * Builds a fresh random id on each call and stores nothing, so the caller must keep the result for
 * it to be stable.
 */
#include "stable_device_id.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>

namespace corvane::remote {

QString createStableDeviceId()
{
    std::array<quint32, 4> words {};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    // Keeps the low four bits: 0xAB becomes 0x4B.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    // Keeps the low six bits: 0xFF becomes 0xBF.
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    const QByteArray hex = bytes.toHex();
    const QString uuid = QString::fromLatin1(
        hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20, 12));
    return uuid + QStringLiteral("-local-client");
}

} // namespace corvane::remote
