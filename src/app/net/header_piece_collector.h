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
class HeaderPieceCollector final {
public:
    // At the start of every message.
    void reset()
    {
        m_name.clear();
        m_value.clear();
        m_inValue = false;
    }

    void addNamePiece(HttpHeaderList& into, const char* at, std::size_t length)
    {
        if (m_inValue)
            finishHeader(into);
        appendParserPiece(m_name, at, length);
    }

    void addValuePiece(const char* at, std::size_t length)
    {
        m_inValue = true;
        appendParserPiece(m_value, at, length);
    }

    // When the head is complete: adds the last header.
    void finishHead(HttpHeaderList& into)
    {
        if (!m_name.isEmpty() || m_inValue)
            finishHeader(into);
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
};

} // namespace corvane::net
