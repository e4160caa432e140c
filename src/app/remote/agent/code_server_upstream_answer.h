#pragma once

#include "net/byte_queue.h"
#include "net/http_body_stream.h"
#include "net/http_client_exchange.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

#include <memory>

namespace corvane::remote {

// code-server's answer to one proxied request, read from the moment the
// request goes out: its head, then its body either whole (small answers, the
// workspace page) or handed on as a stream to the browser with
// back-pressure. Until the proxy has decided, at most the stream buffer's
// worth of body is held; code-server is held back beyond that.
class CodeServerUpstreamAnswer final : public QObject, private net::HttpClientExchange::Reader {
    Q_OBJECT
public:
    CodeServerUpstreamAnswer(std::unique_ptr<net::HttpClientExchange> exchange, qsizetype streamBufferBytes);
    ~CodeServerUpstreamAnswer() override;
    Q_DISABLE_COPY_MOVE(CodeServerUpstreamAnswer)

    // co_await: raises net::HttpClientError when no head came.
    [[nodiscard]] net::HttpClientExchange::Waiter waitForHead() { return m_exchange->waitForHead(); }
    const net::HttpClientResponseHead& head() const { return m_exchange->head(); }

    // The body has been read to its end.
    bool isComplete() const { return m_complete; }
    // Reads on until the body has ended or holds more than maxBytes. True
    // when it is complete.
    QCoro::Task<bool> readWhole(qsizetype maxBytes);
    // What has been read (the whole body once complete).
    QByteArray takeBody();
    // The browser has gone before the answer was handed to it: the request
    // to code-server is dropped (a wait for its head or body ends failed).
    void dropForGoneBrowser();

    // The body from here on, what was read first included. The object then
    // belongs to the stream's end: it deletes itself once the body has ended
    // or the browser went away. Call it once, on an object that is no
    // longer owned.
    std::shared_ptr<net::HttpBodyStream> stream();

Q_SIGNALS:
    // The body ended, or holds more than a reader of it waits for.
    void settled();

private:
    void onBody(const QByteArray& chunk) override;
    void onEnded() override;
    void selfDeleteWhenDone();

    std::unique_ptr<net::HttpClientExchange> m_exchange;
    qsizetype m_streamBufferBytes;
    net::ByteQueue m_pending;
    qsizetype m_collectLimit = 0; // while readWhole() waits
    std::shared_ptr<net::HttpBodyStream> m_stream;
    bool m_complete = false;
    bool m_failed = false;
};

} // namespace corvane::remote
