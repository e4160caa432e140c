// A child process of the proxy and tunnel tests: a browser that leaves in
// the middle of an answer. As a process of its own it leaves while the app
// is at work, not between two turns of the app's event loop (as a client in
// the test's own thread would). It sends "GET <target>" to 127.0.0.1:<port>,
// reads <bytes> bytes of what comes back (the head included) in small pieces
// with short pauses, as a browser that renders while it loads (so that the
// server's side fills), and then closes the connection ("close") or resets
// it ("reset"). Exit code 0 when it read what it was to read.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <port> <target> <bytes> close|reset\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::string target = argv[2];
    const long long bytes = std::atoll(argv[3]);
    const bool reset = std::strcmp(argv[4], "reset") == 0;

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A small window, as over a slow link: the server's side fills soon.
    const int window = 32 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connect");
        return 1;
    }
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        std::perror("send");
        return 1;
    }
    char buffer[16 * 1024];
    long long read = 0;
    while (read < bytes) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            std::fprintf(stderr, "the answer ended after %lld bytes\n", read);
            return 1;
        }
        read += got;
        ::usleep(200);
    }
    if (reset) {
        const linger immediately { 1, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
    }
    ::close(fd);
    return 0;
}
