#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::workspace {

// Text of a child process's output bytes: strict UTF-8, and Latin-1 when the
// bytes are not valid UTF-8 (tools that still print a legacy 8-bit encoding).
QString decodeOutputBytes(const QByteArray& bytes);

// The output as the probes read it: decoded, carriage returns removed,
// trimmed. No output gives the empty text.
QString decodeProcessOutput(const QByteArray& bytes);

} // namespace corvane::workspace
