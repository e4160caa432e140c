/*
 * Gives routes without their own upgrade() a default that aborts the socket, unanswered.
 */
#include "http_request_handler.h"

#include <QTcpSocket>

namespace corvane::net {

void HttpRequestHandler::Route::upgrade(const HttpRequest&, QTcpSocket* socket)
{
    socket->abort();
}

} // namespace corvane::net
