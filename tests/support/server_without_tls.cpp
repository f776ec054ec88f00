/*
 * Runs a loopback listener on its own thread that answers as a PostgreSQL server with encryption
 * turned off. The constructor binds a port the kernel picks and starts serve, which accepts one
 * client at a time and hands it to answer. answer reads 8-byte requests and replies "N" to each
 * encryption request. Every wait polls in 100 ms slices, so it ends soon after the destructor
 * requests a stop, and the join returns before the listening socket is closed.
 */
#include "server_without_tls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace testserver {

namespace {

// The codes a client sends in place of a protocol version to ask for TLS or GSSAPI encryption.
constexpr std::uint32_t TlsRequest = 80877103;
constexpr std::uint32_t GssRequest = 80877104;

// True once poll reports anything on fd, including a hangup. False when a stop is requested or
// poll fails with anything but EINTR.
bool readable(int fd, const std::stop_token& stop) {
    pollfd p{fd, POLLIN, 0};
    while (!stop.stop_requested()) {
        const int n = ::poll(&p, 1, 100);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
    return false;
}

// recv may return fewer bytes than asked, so the loop keeps reading until `size` bytes arrive. A
// closed peer (0) or an error ends it with false.
bool readExactly(int fd, unsigned char* into, size_t size, const std::stop_token& stop) {
    for (size_t got = 0; got < size;) {
        if (!readable(fd, stop)) return false;
        const ssize_t n = ::recv(fd, into + got, size - got, 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Declines encryption requests until the client sends anything else or gives up.
void answer(int client, const std::stop_token& stop) {
    unsigned char packet[8];
    while (readExactly(client, packet, sizeof packet, stop)) {
        // The fields are big-endian: bytes 00 00 00 08 give a length of 8.
        const std::uint32_t length =
            std::uint32_t{packet[0]} << 24 | std::uint32_t{packet[1]} << 16 | std::uint32_t{packet[2]} << 8 | packet[3];
        const std::uint32_t code =
            std::uint32_t{packet[4]} << 24 | std::uint32_t{packet[5]} << 16 | std::uint32_t{packet[6]} << 8 | packet[7];
        // An encryption request is exactly 8 bytes. Anything else, such as a startup message, ends
        // the exchange, and the client's connection is closed.
        if (length != 8 || (code != TlsRequest && code != GssRequest)) return;
        // MSG_NOSIGNAL keeps a client that already hung up from raising SIGPIPE in the test
        // process.
        if (::send(client, "N", 1, MSG_NOSIGNAL) != 1) return;
    }
}

}  // namespace

ServerWithoutTls::ServerWithoutTls() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zeroed port asks the kernel for a free one, which getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 8) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // errno is saved first because close could overwrite it.
        const int error = errno;
        ::close(socket_);
        throw std::system_error(error, std::generic_category(), "a listener on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
}

ServerWithoutTls::~ServerWithoutTls() {
    // The stop must come before the join, since serve only returns once readable sees it.
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
    ::close(socket_);
}

std::string ServerWithoutTls::uri(const std::string& database) const {
    return "postgresql://127.0.0.1:" + std::to_string(port_) + "/" + database + "?sslmode=require";
}

void ServerWithoutTls::serve(const std::stop_token& stop) const {
    while (readable(socket_, stop)) {
        const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped, and the loop polls again.
        if (client < 0) continue;
        answer(client, stop);
        ::close(client);
    }
}

}  // namespace testserver
