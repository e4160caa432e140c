#pragma once

#include "net/http_body_stream.h"

#include <QByteArray>
#include <QCoroTask>

#include <memory>

namespace corvane::testing {

// What a route read of a streamed request body.
struct StreamedBodyRead {
    qint64 size = 0;
    QByteArray sha256;
    bool failed = false; // it broke off
};

// Reads a streamed request body as it comes, until it ends or breaks off
// (a signal that fires this often is no qCoro() wait).
QCoro::Task<StreamedBodyRead> readStreamedBody(std::shared_ptr<net::HttpBodyStream> body);

} // namespace corvane::testing
