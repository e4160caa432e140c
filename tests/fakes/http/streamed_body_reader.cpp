/*
 * Drains a request body piece by piece into a running SHA-256 and a byte count, so the whole body
 * is never held here.
 */
#include "streamed_body_reader.h"

#include "answer_gate.h"

#include <QCryptographicHash>

namespace corvane::testing {

QCoro::Task<StreamedBodyRead> readStreamedBody(std::shared_ptr<net::HttpBodyStream> body)
{
    StreamedBodyRead read;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    AnswerGate ended;
    const auto take = [&] {
        while (true) {
            const QByteArray piece = body->read(1024 * 1024);
            if (piece.isEmpty())
                break;
            read.size += piece.size();
            digest.addData(piece);
        }
        if (body->hasEnded())
            ended.open();
    };
    // The gate is the connection's context: when it dies with this coroutine, the lambda and its
    // references are disconnected.
    QObject::connect(body.get(), &net::HttpBodyStream::readyRead, &ended, take);
    // Takes what arrived before the connection was made, and opens the gate for a body already
    // ended.
    take();
    co_await ended.wait();
    read.sha256 = digest.result();
    read.failed = body->hasFailed();
    co_return read;
}

} // namespace corvane::testing
