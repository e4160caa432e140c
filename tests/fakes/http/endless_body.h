#pragma once

#include "net/http_body_stream.h"
#include "net/http_response.h"

#include <QObject>

#include <memory>

namespace corvane::testing {

// code-server's stand-in for an answer that never ends: a route's body
// stream that it fills with pieces whenever the stream has room, until the
// stream's reader cancels it.
//
//   const auto endless = std::make_shared<EndlessBody>();
//   peer.route("GET", "/endless", [endless](net::HttpRequest) -> QCoro::Task<net::HttpResponse> {
//       co_return endless->answer();
//   });
class EndlessBody final : public QObject {
    Q_OBJECT
public:
    EndlessBody();
    Q_DISABLE_COPY_MOVE(EndlessBody)

    // A 200 answer whose body is this endless stream (without a length).
    net::HttpResponse answer() const;
    const std::shared_ptr<net::HttpBodyStream>& stream() const { return m_stream; }
    bool isCancelled() const { return m_stream->isCancelled(); }
    qint64 bytesWritten() const { return m_written; }

private:
    void produce();

    std::shared_ptr<net::HttpBodyStream> m_stream;
    qint64 m_written = 0;
};

} // namespace corvane::testing
