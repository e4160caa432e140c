#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace corvane::workspace {

// Cuts a stream of output bytes into lines as they arrive. A line ends at a
// line feed, a carriage return followed by a line feed, or a lone carriage
// return; the line end is removed. Each line is decoded on its own (UTF-8,
// Latin-1 for bytes that are not UTF-8). finish() delivers a last line that
// has no line end.
class OutputLineSplitter final {
public:
    using LineHandler = std::function<void(const QString& line)>;

    explicit OutputLineSplitter(LineHandler handler);

    void feed(const QByteArray& bytes);
    void finish();

private:
    void deliver();

    LineHandler m_handler;
    QByteArray m_pending;
    bool m_afterCarriageReturn = false;
};

} // namespace corvane::workspace
