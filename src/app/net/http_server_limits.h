#pragma once

#include <QtGlobal>

namespace corvane::net {

// The limits of an HttpServer and of each of its connections.
struct HttpServerLimits {
    qsizetype maxHeaderBytes = 64 * 1024;
    qsizetype maxBodyBytes = 8 * 1024 * 1024;
    int idleTimeoutMs = 60000; // 0 or less: no time-out
    // From the accept to the end of the first head; for a later request
    // on the connection from the first byte of its head.
    int headTimeoutMs = 10000;
    int maxConnections = 512; // open connections, handed-over sockets included
    int maxActiveRequests = 256; // handlers running at once
    // Of those places, the ones proxied requests cannot take.
    int reservedActiveRequests = 0;
    // Handlers running at once for the requests of one connection.
    int maxActiveRequestsPerConnection = 4;
    // A request that finds every place for handlers taken waits for one (the
    // requests that wait take them in their order) this long at most, then
    // gets 503 (0 or less: at once).
    int placeWaitMs = 5000;
    // Connections the system queues before they are accepted; beyond it
    // a client's connect is held back (listen() takes it).
    int listenBacklog = 50;
    // Request bodies held in memory, all connections together.
    qint64 maxBufferedBodyBytes = 256 * 1024 * 1024;
    // A body's minimum rate: at least this many bytes in every window
    // (0 or less: no minimum).
    int bodyRateWindowMs = 10000;
    qsizetype minBodyBytesPerWindow = 16 * 1024;
    // At the connection cap, the connection whose request makes the least
    // progress (the fewest bytes a second on average, from the request's
    // first byte; the first request's from the accept) once its grace has
    // passed makes room for a newcomer, whatever its rate.
    int receiveGraceMs = 500;
    // A connection with no whole request head since its accept (silent, or
    // with the start of one) makes room this far into its grace, before any
    // connection at work; where no connection at the cap
    // is past its grace, the request with the least progress this far into
    // it goes all the same: a crowd of newcomers cannot hold the places by
    // their grace alone.
    int crowdedGraceMs = 10;
    // At the connection cap, while the newcomers wait for room, up to this
    // many of them are taken beyond it, from the system's queue, to see
    // their first request: one whose route answers at once (/health, say)
    // is answered there, and its connection closes after the answer; any
    // other waits there, its head read, and takes the next room made (before
    // those still in the system's queue; an answer whose client has taken
    // next to nothing and nothing for three crowded graces makes that room
    // for it), or gets 503 once it has waited
    // there crowdedGraceMs while newcomers still queue and every place
    // there is taken (where the newcomers wait for connections at work,
    // once no room has been made under the cap for the grace: while places
    // come free, the queue moves), or, where every connection under the cap
    // is at work, once it has waited there placeWaitMs. So a crowd that reopens whatever is cut
    // cannot keep such a request in the queue behind it.
    int beyondCapConnections = 8;
    // A connection reads its next request only while less than this of its
    // answers waits unsent (in the socket, or given and queued behind an
    // earlier one): a client that pipelines requests and reads none of the
    // answers holds about this much of the server's memory, and the rest of
    // its requests waits in the system's buffers. A few ordinary answers fit,
    // so a client that reads goes on without a pause; the system's own send
    // buffer carries the pace.
    qint64 maxUnsentAnswerBytes = 256 * 1024;
    // Bytes of a streamed request body held for a handler that reads
    // slower than its client sends.
    qsizetype streamedBodyBufferBytes = 256 * 1024;
    // The back-off after a failed accept.
    int acceptRetryMinMs = 50;
    int acceptRetryMaxMs = 1000;
};

} // namespace corvane::net
