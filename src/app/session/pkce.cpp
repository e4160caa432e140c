/*
 * Draws random texts from the system generator and derives the S256 challenge from a verifier. The
 * challenge is a one-way digest, so the caller has to keep the verifier itself for the later token
 * request.
 */
#include "pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace corvane::session {

namespace {

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~";
// Minus one leaves out the literal's terminating null, which could otherwise be drawn as a
// character.
constexpr quint32 kAlphabetSize = sizeof(kAlphabet) - 1;
static_assert(kAlphabetSize == 66);

} // namespace

QString Pkce::generateRandomString(int length)
{
    QString result;
    result.reserve(length);
    QRandomGenerator* source = QRandomGenerator::system();
    // Values from the incomplete last block of 66 are drawn again, so every
    // character is exactly equally likely.
    constexpr quint64 range = quint64(1) << 32;
    // 2^32 % 66 is 4, so accepted is 4294967292 and only the four highest values are drawn again.
    constexpr quint64 accepted = range - range % kAlphabetSize;
    while (result.size() < length) {
        const quint64 value = source->generate();
        if (value < accepted)
            result.append(QLatin1Char(kAlphabet[value % kAlphabetSize]));
    }
    return result;
}

QString Pkce::codeChallenge(const QString& verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace corvane::session
