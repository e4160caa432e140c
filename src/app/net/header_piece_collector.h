#pragma once

#include "http_header_list.h"
#include "parser_piece.h"

#include <QByteArray>

#include <cstddef>
#include <utility>

namespace corvane::net {

// Collects the header pieces http-parser hands over into name and value
// pairs, in the order received (values trimmed). A field may come in
// several pieces; a new name piece after a value ends the header before it.
// Once the head is complete it takes nothing more: the trailer fields of a
// chunked body never become headers.
class HeaderPieceCollector final {
public:
    // At the start of every message.
    void reset()
    {
        m_name.clear();
        m_value.clear();
        m_inValue = false;
        m_headDone = false;
    }

    void addNamePiece(HttpHeaderList& into, const char* at, std::size_t length)
    {
        if (m_headDone)
            return;
        if (m_inValue)
            finishHeader(into);
        appendParserPiece(m_name, at, length);
    }

    void addValuePiece(const char* at, std::size_t length)
    {
        if (m_headDone)
            return;
        m_inValue = true;
        appendParserPiece(m_value, at, length);
    }

    // When the head is complete: adds the last header.
    void finishHead(HttpHeaderList& into)
    {
        if (!m_headDone && (!m_name.isEmpty() || m_inValue))
            finishHeader(into);
        m_headDone = true;
    }

private:
    void finishHeader(HttpHeaderList& into)
    {
        into.append({ std::exchange(m_name, {}), std::exchange(m_value, {}).trimmed() });
        m_inValue = false;
    }

    QByteArray m_name;
    QByteArray m_value;
    bool m_inValue = false;
    bool m_headDone = false;
};

} // namespace corvane::net
