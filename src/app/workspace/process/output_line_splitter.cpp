/*
 * Collects raw bytes until a line end, then decodes and hands over the line, keeping its state
 * between calls.
 */
#include "output_line_splitter.h"

#include "process_output.h"

#include <utility>

namespace corvane::workspace {

OutputLineSplitter::OutputLineSplitter(LineHandler handler)
    : m_handler(std::move(handler))
{
}

void OutputLineSplitter::feed(const QByteArray& bytes)
{
    for (const char byte : bytes) {
        if (byte == '\n') {
            // The line feed of a CR LF pair: the carriage return ended the line.
            if (!m_afterCarriageReturn)
                deliver();
            m_afterCarriageReturn = false;
        } else if (byte == '\r') {
            deliver();
            // Remembered across calls: "a\r" then "\nb" gives "a" once, with no empty line
            // between.
            m_afterCarriageReturn = true;
        } else {
            // Kept undecoded, so a UTF-8 character split between two chunks is whole again when
            // decoded.
            m_pending.append(byte);
            m_afterCarriageReturn = false;
        }
    }
}

void OutputLineSplitter::finish()
{
    if (!m_pending.isEmpty())
        deliver();
    m_afterCarriageReturn = false;
}

void OutputLineSplitter::deliver()
{
    const QByteArray line = std::exchange(m_pending, QByteArray());
    if (m_handler)
        m_handler(decodeOutputBytes(line));
}

} // namespace corvane::workspace
