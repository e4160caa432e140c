/*
 * Decodes the buffer as a whole: one invalid UTF-8 sequence makes all of it Latin-1. The probes'
 * variant tidies that result.
 */
#include "process_output.h"

#include <QStringDecoder>

namespace corvane::workspace {

QString decodeOutputBytes(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end an error instead of leaving it pending.
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

QString decodeProcessOutput(const QByteArray& bytes)
{
    QString text = decodeOutputBytes(bytes);
    text.remove(QLatin1Char('\r'));
    return text.trimmed();
}

} // namespace corvane::workspace
